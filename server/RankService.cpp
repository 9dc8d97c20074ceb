// The ranking server's request handling.
#include "RankService.h"

#include <string.h>

#include <future>

#include "LocalRankBackend.h"
#include "Metrics.h"
#include "Refusals.h"

namespace {

// Turns one framed request into one reply. HandleAsync checks the frame and the request rate, then
// picks a handler by command; the handler decodes the body, applies the guard's checks when a
// guard is set, asks the backend and answers through the request's ReplyFn. Writes answer from a
// backend callback, possibly on another thread, so their handlers move the ReplyFn out of the
// request first. Searches answer before their handler returns. Handle runs the same path and
// blocks until the reply is there.
void Answer(ReplyFn& done, int32_t cmd, int code, const std::vector<unsigned char>& body)
{
    done(SReply{RP_BuildMessage(RP_TYPE_RANK_REPLY, cmd, body.data(), static_cast<int>(body.size())), cmd, code});
}

void AnswerCode(ReplyFn& done, int32_t cmd, int code) { done(SReply{RP_BuildCodeReply(cmd, code), cmd, code}); }

// Copies the text up to the first NUL, or the whole field when it has none, so it does not read
// past `size`. A missing end is not reported; callers that care test RP_TextTerminated themselves.
std::string FieldText(const unsigned char* p, int size)
{
    const void* nul = memchr(p, 0, static_cast<size_t>(size));
    size_t n = nul ? static_cast<size_t>(static_cast<const unsigned char*>(nul) - p) : static_cast<size_t>(size);
    return std::string(reinterpret_cast<const char*>(p), n);
}

}  // namespace

// A service built from a store makes its own local backend and owns it; m_backend is just the
// pointer the handlers use.
CRankService::CRankService(IRankStore* store) : m_owned(new CLocalRankBackend(store)), m_backend(m_owned.get()) {}

// This backend stays the caller's: m_owned is left empty, so the backend has to outlive the
// service.
CRankService::CRankService(IRankBackend* backend) : m_backend(backend) {}

CRankService::~CRankService() {}

bool CRankService::Load(std::string* error) { return m_backend->Load(error); }

// A store that cannot tell (-1) is shown as 0, so 0 does not prove that there are no players.
size_t CRankService::UserCount() const
{
    int64_t n = m_backend->TotalPlayers();
    return n < 0 ? 0 : static_cast<size_t>(n);
}

size_t CRankService::ScoreCount() const
{
    int64_t n = m_backend->TotalScores();
    return n < 0 ? 0 : static_cast<size_t>(n);
}

// Accepts 1 to 31 bytes, not characters, of strict UTF-8 without control or format characters.
// Each sequence is decoded to its code point, because the last checks need the number: E2 82 AC
// starts with cp = 2, becomes 0x82 and ends as 0x20AC.
bool CRankService::IsValidName(const char* name, size_t len)
{
    if (len == 0 || len > 31)
        return false;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(name);
    size_t i = 0;
    while (i < len) {
        unsigned char c = p[i];
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F)
                return false;
            ++i;
            continue;
        }
        int extra;
        uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;  // continuation byte, overlong lead or beyond U+10FFFF
        }
        // i + extra is the index of the sequence's last byte. With len = 3, a three-byte lead at i
        // = 1 would need byte 3 and is refused before the loop reads it.
        if (i + static_cast<size_t>(extra) >= len)
            return false;  // the sequence runs past the end
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = p[i + static_cast<size_t>(k)];
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The lead byte alone does not rule these out: E0 80 80 decodes to 0, an overlong form,
        // and F4 90 80 80 to 0x110000, past the last code point. Surrogates are not legal in UTF-8
        // either.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        if ((cp >= 0x80 && cp < 0xA0) || RG_IsFormatChar(cp))
            return false;  // C1 controls; format characters such as U+202E that reorder or hide text
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

// A key is a non-empty, terminated run of printable ASCII without spaces. The bytes after the
// terminator are not looked at.
bool CRankService::IsValidKey(const unsigned char* field, int size)
{
    if (!RP_TextTerminated(field, size) || field[0] == 0)
        return false;
    for (int i = 0; i < size && field[i]; ++i)
        if (field[i] < 0x21 || field[i] > 0x7E)
            return false;
    return true;
}

// Reads the head these requests share: game id at 0, device id at 4, flag at 52. It takes no
// length, so the caller must have made sure of at least 56 bytes. The outputs are set only once
// the device id has passed, and they are meant for use only when the result is SRV_CODE_OK.
int CRankService::CheckHead(const unsigned char* body, int32_t* gameId, int32_t* flag) const
{
    const unsigned char* dev = body + 4;
    if (!RP_TextTerminated(dev, RP_DEVID_LEN) || dev[0] == 0)
        return SRV_CODE_BAD_REQUEST;
    *gameId = RP_GetI32(body);
    *flag = RP_GetI32(body + 52);
    // 0 is what FindFlag returns for a device without a player, so it cannot be anyone's flag and
    // the backend need not be asked.
    if (*flag == 0)
        return SRV_CODE_FOREIGN_FLAG;
    return m_backend->CheckOwner(*gameId, reinterpret_cast<const char*>(dev), *flag);
}

// Blocks the calling thread until the reply is made. It must not run on the thread that completes
// the backend's writes, which would then wait for itself.
std::vector<unsigned char> CRankService::Handle(const unsigned char* msg, int len, int* cmd, int* code)
{
    // Writes answer from the backend's writer thread: wait for it here.
    std::promise<SReply> promise;
    std::future<SReply> result = promise.get_future();
    HandleAsync(msg, len, 0x7F000001u, [&promise](SReply r) { promise.set_value(std::move(r)); });
    SReply r = result.get();
    *cmd = r.cmd;
    *code = r.code;
    // A member of a local is not moved implicitly on return; without std::move the message would
    // be copied.
    return std::move(r.msg);
}

// `done` may be called before this returns or later from a backend thread. The callbacks handed to
// the backend capture no pointer into `msg`; what they need is copied first.
void CRankService::HandleAsync(const unsigned char* msg, int len, uint32_t peer, ReplyFn done)
{
    // Without a whole header there is no command to echo, so the reply has no message bytes and
    // command -1.
    if (!msg || len < RP_HEADER_LEN) {
        done(SReply{{}, -1, SRV_CODE_BAD_REQUEST});
        return;
    }
    SProtoData h;
    RP_ReadHeader(msg, h);
    // The announced body length must match the bytes received exactly, neither shorter nor longer;
    // the handlers rely on it as r.len for their own size checks.
    if (h.lead0 != 0 || h.lead1 != 1 || h.type != RP_TYPE_RANK_REQUEST || h.bodyLen < 0 ||
        h.bodyLen != len - RP_HEADER_LEN) {
        CServerMetrics::Get().CountRefusal(REFUSAL_BAD_FRAME);
        AnswerCode(done, h.cmd, SRV_CODE_BAD_REQUEST);
        return;
    }
    // Before anything else is looked at: a source past its request rate costs a code reply only,
    // and that reply (like every rate-limited one) waits a while.
    if (m_guard)
        done = m_guard->HoldLimitedReplies(std::move(done));
    // The wrapping above has to come first, so that this refusal and a rate-limited code from any
    // handler below both pass through the hold.
    if (m_guard && m_guard->CheckRequest(peer) != SRV_CODE_OK)
        return AnswerCode(done, h.cmd, SRV_CODE_RATE_LIMITED);
    // `done` is moved into the request here, so from now on replies go through r.done.
    Request r{msg + RP_HEADER_LEN, h.bodyLen, peer, std::move(done)};
    switch (h.cmd) {
    case RANK_CMD_CREATE_USER:
        return CreateUser(r);
    case RANK_CMD_MODIFY_USER_NAME:
        return ModifyName(r);
    case RANK_CMD_SET_MISSION_POINTS:
        return SetPoints(r);
    case RANK_CMD_SEARCH_MULTI_POINTS:
        return TopList(r);
    case RANK_CMD_SEARCH_USER_NEARBY:
        return NearBy(r);
    case RANK_CMD_SEARCH_RANK_ONCE:
        return RankOnce(r);
    default:
        return AnswerCode(r.done, h.cmd, SRV_CODE_UNSUPPORTED);
    }
}

void CRankService::CreateUser(Request& r)
{
    // Decode.
    SUserCreateParam p;
    // The device id is checked on the wire bytes at offset 4, as the decoded copy need not show
    // that the field had no terminator.
    if (!RP_DecodeUserCreateParam(r.body, r.len, p) || !RP_TextTerminated(r.body + 4, RP_DEVID_LEN) || r.body[4] == 0)
        return AnswerCode(r.done, RANK_CMD_CREATE_USER, SRV_CODE_BAD_REQUEST);
    // A returning device gets its flag back; only a new player meets the game check, the
    // per-address limit and the game's cap, all before anything is created.
    if (m_guard) {
        int c = m_guard->CheckGame(p.gameId);
        if (c == SRV_CODE_OK) {
            // A positive flag is a returning device and skips the new-player checks. 0 means a new
            // player, who must pass them. -1 ends in SRV_CODE_STORE_FAILED, since the two cases
            // cannot be told apart then.
            int64_t known = m_backend->FindFlag(p.gameId, std::string(p.devId));
            if (known < 0)
                c = SRV_CODE_STORE_FAILED;
            else if (known == 0)
                c = m_guard->CheckNewPlayer(r.peer, p.gameId, m_backend->PlayerCount(p.gameId));
        }
        if (c != SRV_CODE_OK)
            return AnswerCode(r.done, RANK_CMD_CREATE_USER, c);
    }
    // Act; answer once the new player is stored.
    ReplyFn done = std::move(r.done);
    // The callback may outlive this call and the request, so it holds its own ReplyFn. It is
    // mutable because the answer helpers take that ReplyFn by non-const reference.
    m_backend->CreateUser(p.gameId, std::string(p.devId), [done](int code, int32_t flag) mutable {
        if (code != SRV_CODE_OK)
            return AnswerCode(done, RANK_CMD_CREATE_USER, code);
        std::vector<unsigned char> out(4);
        RP_PutI32(out.data(), flag);
        Answer(done, RANK_CMD_CREATE_USER, SRV_CODE_OK, out);
    });
}

// The checks run in the order game, owner, name, rename limit. Rename expects a flag that
// CheckOwner has confirmed, so CheckHead must stay ahead of it.
void CRankService::ModifyName(Request& r)
{
    if (r.len != RP_USER_INFO_LEN)
        return AnswerCode(r.done, RANK_CMD_MODIFY_USER_NAME, SRV_CODE_BAD_REQUEST);
    int32_t gameId = 0, flag = 0;
    // The game id is read straight from the body because CheckHead, which fills gameId, runs only
    // after the game has passed.
    int c = m_guard ? m_guard->CheckGame(RP_GetI32(r.body)) : SRV_CODE_OK;
    if (c == SRV_CODE_OK)
        c = CheckHead(r.body, &gameId, &flag);
    if (c != SRV_CODE_OK)
        return AnswerCode(r.done, RANK_CMD_MODIFY_USER_NAME, c);
    const unsigned char* field = r.body + 56;
    std::string name = FieldText(field, RP_NAME_LEN);
    // FieldText also returns text for a field without an end, so the terminator needs a test of
    // its own.
    if (!RP_TextTerminated(field, RP_NAME_LEN) || !IsValidName(name.data(), name.size())) {
        if (m_guard)
            m_guard->CountBadName();
        return AnswerCode(r.done, RANK_CMD_MODIFY_USER_NAME, SRV_CODE_BAD_NAME);
    }
    // Asked last, so a request refused for its owner or its name does not reach the rename limit.
    // The limit goes by game and device, not by flag.
    if (m_guard && (c = m_guard->CheckRename(gameId, FieldText(r.body + 4, RP_DEVID_LEN))) != SRV_CODE_OK)
        return AnswerCode(r.done, RANK_CMD_MODIFY_USER_NAME, c);
    ReplyFn done = std::move(r.done);
    m_backend->Rename(flag, name, [done](int code) mutable { AnswerCode(done, RANK_CMD_MODIFY_USER_NAME, code); });
}

// A bad head, or a refusal by CheckGame or CheckPost, fails the whole post with one code. After
// that each record stands alone: a refused one gets its code in `codes` and the others still go to
// the backend.
void CRankService::SetPoints(Request& r)
{
    // Decode and validate every record; the ones that pass go to the backend together.
    SPointSetParam p;
    if (!RP_DecodePointSetParam(r.body, r.len, p, RANK_MAX_POINTS_PER_REQUEST) || p.points.empty())
        return AnswerCode(r.done, RANK_CMD_SET_MISSION_POINTS, SRV_CODE_BAD_REQUEST);
    int32_t gameId = 0, flag = 0;
    int c = m_guard ? m_guard->CheckGame(p.gameId) : SRV_CODE_OK;
    if (c == SRV_CODE_OK)
        c = CheckHead(r.body, &gameId, &flag);
    if (c == SRV_CODE_OK && m_guard)
        c = m_guard->CheckPost(gameId, flag);
    if (c != SRV_CODE_OK)
        return AnswerCode(r.done, RANK_CMD_SET_MISSION_POINTS, c);

    size_t n = p.points.size();
    int64_t boards = -1;  // the game's boards, asked for when a record would open one
    // One code per record in request order, starting as OK; refusals below and the backend's
    // results overwrite their own slots.
    std::vector<unsigned char> codes(n, static_cast<unsigned char>(SRV_CODE_OK));
    std::vector<SPostItem> items;
    std::vector<size_t> where;  // record index of each item
    for (size_t i = 0; i < n; ++i) {
        // The key is checked on the wire bytes: the decoded copy is always terminated, so it
        // cannot show a key that fills its whole field without an end, which is refused.
        const unsigned char* rec = r.body + RP_HEAD_LEN + i * RP_POINT_LEN;
        char order = p.points[i].order;
        if (!IsValidKey(rec + 4, RP_RANKKEY_LEN) || (order != '0' && order != '1')) {
            codes[i] = SRV_CODE_BAD_REQUEST;
            continue;
        }
        std::string key = FieldText(rec + 4, RP_RANKKEY_LEN);
        if (m_guard) {
            // An unknown board, a foreign order or an implausible value is stored nowhere.
            int pc = m_guard->CheckPoint(gameId, key, order, p.points[i].value);
            // The value 0 is arbitrary: better, equal and worse add up to the players on the board
            // whatever value is asked about. A sum of 0 means nobody has posted there, so this
            // record would open the board.
            SRankCounts held{0, 0, 0};
            if (pc == SRV_CODE_OK && m_backend->Counts(gameId, key, 0, &held) &&
                held.better + held.equal + held.worse == 0) {
                if (boards < 0)
                    boards = m_backend->BoardCount(gameId);
                pc = m_guard->CheckNewBoard(gameId, boards);
                if (pc == SRV_CODE_OK)
                    ++boards;  // a second new board in the same post counts this one
            }
            if (pc != SRV_CODE_OK) {
                codes[i] = static_cast<unsigned char>(pc);
                continue;
            }
        }
        items.push_back(SPostItem{key, order, p.points[i].value});
        where.push_back(i);
    }

    // Answer: one code per record; the reply's own code is the last failure that is
    // more than "not better".
    auto finish = [](ReplyFn& done, const std::vector<unsigned char>& all) {
        int code = SRV_CODE_OK;
        // OK, NOT_BETTER, BAD_REQUEST, STORE_FAILED gives STORE_FAILED, the last real failure; OK
        // and NOT_BETTER alone give OK.
        for (unsigned char b : all)
            if (b != SRV_CODE_OK && b != SRV_CODE_NOT_BETTER)
                code = b;
        Answer(done, RANK_CMD_SET_MISSION_POINTS, code, all);
    };
    // When no record passed there is nothing to store, so the reply goes out here and Post is not
    // called with an empty list.
    if (items.empty())
        return finish(r.done, codes);
    ReplyFn done = std::move(r.done);
    // The codes come back per item, not per record, and `where` maps them. If record 1 of three
    // was refused, where is {0, 2} and got[1] lands in codes[2]. Everything is captured by value,
    // because this frame may be gone when the callback runs.
    m_backend->Post(gameId, flag, items, [done, codes, where, finish](std::vector<unsigned char> got) mutable {
        for (size_t k = 0; k < got.size() && k < where.size(); ++k)
            codes[where[k]] = got[k];
        finish(done, codes);
    });
}

// Appends one fixed-size entry per row behind whatever `body` already holds. Rows of the player
// `self` are marked '1' in `own`, and players without a chosen name get DefaultName().
void CRankService::AppendEntries(const std::vector<SRankRow>& rows, int32_t self, std::vector<unsigned char>& body)
{
    size_t at = body.size();
    body.resize(at + rows.size() * RP_ENTRY_LEN);
    for (const SRankRow& row : rows) {
        SRankEntry e;
        // strncpy writes no terminator when it cuts a long name at RP_NAME_LEN - 1 bytes; the
        // zeroed last byte provides it.
        memset(&e, 0, sizeof(e));
        e.rank = row.rank;
        e.value = row.value;
        strncpy(e.userName, row.name.empty() ? DefaultName() : row.name.c_str(), RP_NAME_LEN - 1);
        e.own = row.flag == self ? '1' : '0';
        RP_EncodeRankEntry(e, body.data() + at);
        at += RP_ENTRY_LEN;
    }
}

// Without a guard every board passes.
int CRankService::CheckBoard(int32_t gameId, const char* key) const
{
    return m_guard ? m_guard->CheckBoard(gameId, key) : SRV_CODE_OK;
}

void CRankService::TopList(Request& r)
{
    SPointSearchNtoMParam p;
    int32_t gameId = 0, flag = 0;
    int c = OpenBoardRequest(RP_DecodeNtoMParam, r, 64, p, &gameId, &flag);
    if (c != SRV_CODE_OK)
        return AnswerCode(r.done, RANK_CMD_SEARCH_MULTI_POINTS, c);
    // `first` and `last` are 1-based and both included, so last - first = RANK_MAX_LIST - 1 is the
    // longest list allowed. Refusing first < 1 also keeps first - 1 below from turning into a huge
    // size_t.
    if (p.first < 1 || p.last < p.first || static_cast<int64_t>(p.last) - p.first >= RANK_MAX_LIST)
        return AnswerCode(r.done, RANK_CMD_SEARCH_MULTI_POINTS, SRV_CODE_BAD_REQUEST);
    std::vector<SRankRow> rows;
    // The backend takes 0-based half-open positions: places 11 to 20 become [10, 20).
    if (!m_backend->Top(gameId, p.rankKey, static_cast<size_t>(p.first - 1), static_cast<size_t>(p.last), &rows))
        return AnswerCode(r.done, RANK_CMD_SEARCH_MULTI_POINTS, SRV_CODE_STORE_FAILED);
    std::vector<unsigned char> out;
    AppendEntries(rows, flag, out);
    Answer(r.done, RANK_CMD_SEARCH_MULTI_POINTS, SRV_CODE_OK, out);
}

void CRankService::NearBy(Request& r)
{
    SPointSearchNearByParam p;
    int32_t gameId = 0, flag = 0;
    int c = OpenBoardRequest(RP_DecodeNearByParam, r, 60, p, &gameId, &flag);
    if (c != SRV_CODE_OK)
        return AnswerCode(r.done, RANK_CMD_SEARCH_USER_NEARBY, c);
    // An odd count can put the player in the middle with equally many rows on both sides, such as
    // 2 + 1 + 2 for 5.
    if (p.count <= 0 || p.count % 2 == 0 || p.count > RANK_MAX_LIST)
        return AnswerCode(r.done, RANK_CMD_SEARCH_USER_NEARBY, SRV_CODE_BAD_REQUEST);
    std::vector<SRankRow> rows;
    // The backend's code is passed on as it is, so a player without a value on this board gets
    // SRV_CODE_NOT_RANKED, not an empty list.
    c = m_backend->Near(gameId, p.rankKey, flag, p.count, &rows);
    if (c != SRV_CODE_OK)
        return AnswerCode(r.done, RANK_CMD_SEARCH_USER_NEARBY, c);
    std::vector<unsigned char> out;
    AppendEntries(rows, flag, out);
    Answer(r.done, RANK_CMD_SEARCH_USER_NEARBY, SRV_CODE_OK, out);
}

// Ranks the score sent in the request, which need not be stored; nothing is written. On a board
// nobody posted to, all three counts are 0.
void CRankService::RankOnce(Request& r)
{
    SRankParam p;
    int32_t gameId = 0, flag = 0;
    int c = OpenBoardRequest(RP_DecodeRankParam, r, 60, p, &gameId, &flag);
    if (c != SRV_CODE_OK)
        return AnswerCode(r.done, RANK_CMD_SEARCH_RANK_ONCE, c);
    SRankCounts counts;
    if (!m_backend->Counts(gameId, p.rankKey, p.score, &counts))
        return AnswerCode(r.done, RANK_CMD_SEARCH_RANK_ONCE, SRV_CODE_STORE_FAILED);
    // The result lists better, worse, equal, while SRankCounts holds better, equal, worse;
    // swapping the last two here would compile without complaint.
    SRankResult res{static_cast<int32_t>(counts.better), static_cast<int32_t>(counts.worse),
                    static_cast<int32_t>(counts.equal)};
    std::vector<unsigned char> out(12);
    RP_EncodeRankResult(res, out.data());
    Answer(r.done, RANK_CMD_SEARCH_RANK_ONCE, SRV_CODE_OK, out);
}
