// The ranking server's request handling: validates each request, keeps users and boards
// in memory (rebuilt from the store at start) and writes through to the store.
#ifndef ZOLT_RANK_SERVICE_H
#define ZOLT_RANK_SERVICE_H

#include <stdint.h>

#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "RankBoard.h"
#include "RankProto.h"
#include "RankStore.h"
#include "RequestHandler.h"

// Limits on what one request may ask for.
const int RANK_MAX_POINTS_PER_REQUEST = 32;
const int RANK_MAX_LIST = 100;
// Largest request frame the server reads (a full SetMissionPoints is far below it).
const int RANK_MAX_REQUEST_LEN = RP_HEADER_LEN + RP_HEAD_LEN + RANK_MAX_POINTS_PER_REQUEST * RP_POINT_LEN;

class CRankService : public IRequestHandler {
public:
    explicit CRankService(IRankStore* store);

    // Rebuilds the in-memory state from the store.
    bool Load(std::string* error);
    // Handles one request message (already unscrambled). Returns the reply message;
    // an empty result means "close without a reply" (no usable header). `cmd` and
    // `code` receive what the log line reports.
    std::vector<unsigned char> Handle(const unsigned char* msg, int len, int* cmd, int* code) override;
    int MinRequestLen() const override { return RP_HEADER_LEN; }
    int MaxRequestLen() const override { return RANK_MAX_REQUEST_LEN; }

    size_t UserCount() const;
    size_t ScoreCount() const;

    // Names shown for players who never chose one.
    static const char* DefaultName() { return "----"; }
    // Strict UTF-8 of 1..31 bytes with no control characters.
    static bool IsValidName(const char* name, size_t len);
    static bool IsValidKey(const unsigned char* field, int size);

private:
    struct UserRec {
        int32_t gameId;
        std::string devId;
        std::string name;
    };

    std::vector<unsigned char> CreateUser(const unsigned char* body, int len, int* code);
    std::vector<unsigned char> ModifyName(const unsigned char* body, int len, int* code);
    std::vector<unsigned char> SetPoints(const unsigned char* body, int len, int* code);
    std::vector<unsigned char> TopList(const unsigned char* body, int len, int* code);
    std::vector<unsigned char> NearBy(const unsigned char* body, int len, int* code);
    std::vector<unsigned char> RankOnce(const unsigned char* body, int len, int* code);

    // Checks the device id field and that the game flag belongs to it; a server code.
    int CheckHead(const unsigned char* body, int32_t* gameId, int32_t* flag) const;
    // The opening of a board request: decodes it, checks the key field at `keyAt` and the
    // head. A server code.
    template <class P>
    int OpenBoardRequest(bool (*decode)(const unsigned char*, int, P&), const unsigned char* body, int len,
                         int keyAt, P& p, int32_t* gameId, int32_t* flag) const
    {
        if (!decode(body, len, p) || !IsValidKey(body + keyAt, RP_RANKKEY_LEN))
            return SRV_CODE_BAD_REQUEST;
        return CheckHead(body, gameId, flag);
    }
    CRankBoard* FindBoard(int32_t gameId, const std::string& key) const;
    void AppendEntries(const std::vector<CRankBoard::Item>& items, int32_t self, std::vector<unsigned char>& body) const;
    int32_t NewFlag();

    IRankStore* m_store;
    std::mutex m_write;                 // one writer at a time: store calls and read-modify-write
    mutable std::shared_mutex m_state;  // guards the maps below against concurrent readers
    std::unordered_map<int32_t, UserRec> m_users;
    std::map<std::pair<int32_t, std::string>, std::unique_ptr<CRankBoard>> m_boards;
    int64_t m_nextSeq;
    size_t m_scoreCount;
    std::mt19937_64 m_rng;
};

#endif
