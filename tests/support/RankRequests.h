// Players set up on a test's own zolt-server straight through the protocol: a new player, a name,
// a posted value. The request heads are filled as the game fills them, for game 9.
#pragma once
#include <stdint.h>

#include <string>

#include "CmdManager.h"

namespace zt {

// The new player's flag, 0 on failure.
int32_t createPlayer(CCmdManager& m, const std::string& dev);
// ModifyUserName's result (0: renamed).
int renamePlayer(CCmdManager& m, const std::string& dev, int32_t flag, const std::string& name);
// One value on the board "9_<mode>_0_rank": the exchange's failure, or else the server's code for
// the value (-1 when it gave none).
int postValue(CCmdManager& m, const std::string& dev, int32_t flag, int mode, int value, char order = '1');

}  // namespace zt
