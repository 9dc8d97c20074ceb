// Protocol requests of the ranking tests; the checks on what the server then holds stay in the tests.
#include "RankRequests.h"

#include <stdio.h>
#include <string.h>

#include <vector>

namespace zt {

int32_t createPlayer(CCmdManager& m, const std::string& dev) {
    SUserCreateParam p;
    memset(&p, 0, sizeof p);
    p.gameId = 9;
    snprintf(p.devId, sizeof p.devId, "%s", dev.c_str());
    return m.CreateUser(p);
}

int renamePlayer(CCmdManager& m, const std::string& dev, int32_t flag, const std::string& name) {
    SUserInfo u;
    memset(&u, 0, sizeof u);
    u.gameId = 9;
    snprintf(u.devId, sizeof u.devId, "%s", dev.c_str());
    u.gameFlag = flag;
    snprintf(u.userName, sizeof u.userName, "%s", name.c_str());
    return m.ModifyUserName(u);
}

int postValue(CCmdManager& m, const std::string& dev, int32_t flag, int mode, int value, char order) {
    SPointSetParam p;  // holds a vector: its head is set field by field
    p.gameId = 9;
    memset(p.devId, 0, sizeof p.devId);
    snprintf(p.devId, sizeof p.devId, "%s", dev.c_str());
    p.gameFlag = flag;
    SPointPerTab t;
    memset(&t, 0, sizeof t);
    t.value = value;
    snprintf(t.rankKey, sizeof t.rankKey, "9_%d_0_rank", mode);
    t.order = order;
    p.points.push_back(t);
    std::vector<eErrCode> codes;
    int rc = m.SetMissionPoints(p, codes);
    return rc != 0 ? rc : (codes.empty() ? -1 : codes[0]);
}

}  // namespace zt
