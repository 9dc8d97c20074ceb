// The ranking server's request handling: decodes and checks each request, then hands
// the data work to a backend (the local index over SQLite, or a shared Redis).
#ifndef ZOLT_RANK_SERVICE_H
#define ZOLT_RANK_SERVICE_H

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "RankBackend.h"
#include "RankProto.h"
#include "RankStore.h"
#include "RequestGuard.h"
#include "RequestHandler.h"

// Limits on what one request may ask for.
const int RANK_MAX_POINTS_PER_REQUEST = 32;
const int RANK_MAX_LIST = 100;
// Largest request frame the server reads (a full SetMissionPoints is far below it).
const int RANK_MAX_REQUEST_LEN = RP_HEADER_LEN + RP_HEAD_LEN + RANK_MAX_POINTS_PER_REQUEST * RP_POINT_LEN;

class CRankService : public IRequestHandler {
public:
    // Serves from the local index over `store` (a backend the service owns).
    explicit CRankService(IRankStore* store);
    // Serves from `backend`, which must outlive the service.
    explicit CRankService(IRankBackend* backend);
    ~CRankService() override;

    // Rebuilds the in-memory state from the store (or checks the shared store).
    bool Load(std::string* error);
    // Handles one request message (already unscrambled). An empty result means "close
    // without a reply" (no usable header).
    std::vector<unsigned char> Handle(const unsigned char* msg, int len, int* cmd, int* code) override;
    void HandleAsync(const unsigned char* msg, int len, uint32_t peer, ReplyFn done) override;
    int MinRequestLen() const override { return RP_HEADER_LEN; }
    int MaxRequestLen() const override { return RANK_MAX_REQUEST_LEN; }

    IRankBackend* Backend() const { return m_backend; }
    // The checks made before the backend is asked to create or write anything (known games and
    // boards, value ranges, limits, caps); null serves every game and board without limits.
    // Set before serving; the guard must outlive the service.
    void SetGuard(CRequestGuard* guard) { m_guard = guard; }
    size_t UserCount() const;
    size_t ScoreCount() const;

    // Names shown for players who never chose one.
    static const char* DefaultName() { return "----"; }
    // Strict UTF-8 of 1..31 bytes with no control or format characters.
    static bool IsValidName(const char* name, size_t len);
    static bool IsValidKey(const unsigned char* field, int size);

private:
    // One request on its way through decode, validate, act, answer.
    struct Request {
        const unsigned char* body;
        int len;
        uint32_t peer;
        ReplyFn done;
    };

    void CreateUser(Request& r);
    void ModifyName(Request& r);
    void SetPoints(Request& r);
    void TopList(Request& r);
    void NearBy(Request& r);
    void RankOnce(Request& r);

    // Checks the device id field and that the game flag belongs to it; a server code.
    int CheckHead(const unsigned char* body, int32_t* gameId, int32_t* flag) const;
    // The opening of a board request: decodes it, checks the key field at `keyAt` and the
    // head. A server code.
    template <class P>
    int OpenBoardRequest(bool (*decode)(const unsigned char*, int, P&), const Request& r, int keyAt, P& p,
                         int32_t* gameId, int32_t* flag) const
    {
        if (!decode(r.body, r.len, p) || !IsValidKey(r.body + keyAt, RP_RANKKEY_LEN))
            return SRV_CODE_BAD_REQUEST;
        int c = CheckBoard(RP_GetI32(r.body), reinterpret_cast<const char*>(r.body + keyAt));
        return c != SRV_CODE_OK ? c : CheckHead(r.body, gameId, flag);
    }
    static void AppendEntries(const std::vector<SRankRow>& rows, int32_t self, std::vector<unsigned char>& body);

    // A query's board: OK, or the guard's refusal.
    int CheckBoard(int32_t gameId, const char* key) const;

    std::unique_ptr<IRankBackend> m_owned;
    IRankBackend* m_backend;
    CRequestGuard* m_guard = nullptr;
};

#endif
