// The ranking server's request handling.
#include "RankService.h"

#include <string.h>

#include <algorithm>
#include <thread>

namespace {

std::vector<unsigned char> Reply(int32_t cmd, const std::vector<unsigned char>& body)
{
    return RP_BuildMessage(RP_TYPE_RANK_REPLY, cmd, body.data(), static_cast<int>(body.size()));
}

std::vector<unsigned char> CodeReply(int32_t cmd, int code, int* codeOut)
{
    *codeOut = code;
    return RP_BuildCodeReply(cmd, code);
}

std::string FieldText(const unsigned char* p, int size)
{
    const void* nul = memchr(p, 0, static_cast<size_t>(size));
    size_t n = nul ? static_cast<size_t>(static_cast<const unsigned char*>(nul) - p) : static_cast<size_t>(size);
    return std::string(reinterpret_cast<const char*>(p), n);
}

}  // namespace

CRankService::CRankService(IRankStore* store) : m_store(store), m_nextSeq(1), m_scoreCount(0)
{
    std::random_device rd;
    m_rng.seed((static_cast<uint64_t>(rd()) << 32) ^ rd());
}

bool CRankService::Load(std::string* error)
{
    std::lock_guard<std::mutex> w(m_write);
    std::unique_lock<std::shared_mutex> s(m_state);
    m_users.clear();
    m_boards.clear();
    m_scoreCount = 0;
    std::unordered_map<int64_t, CRankBoard*> byId;
    std::unordered_map<int64_t, std::vector<CRankBoard::Row>> rows;
    size_t users = 0, scores = 0;
    m_store->CountRows(&users, &scores);
    m_users.reserve(users);
    // Scores arrive before users: the boards are built on a second thread while the
    // users stream in, which halves the start-up time of a large store.
    std::thread builder;
    auto buildBoards = [&]() {
        for (auto& r : rows)
            byId.at(r.first)->BulkLoad(r.second);
    };
    bool ok = m_store->Load(
        [&](const StoredBoard& b) {
            auto board = std::make_unique<CRankBoard>(b.id, b.order);
            byId[b.id] = board.get();
            m_boards[std::make_pair(b.gameId, b.key)] = std::move(board);
        },
        [&](const StoredScore& sc) {
            if (byId.find(sc.board) == byId.end())
                return;
            std::vector<CRankBoard::Row>& v = rows[sc.board];
            if (v.empty() && byId.size() == 1)
                v.reserve(scores);
            v.push_back(CRankBoard::Row{sc.flag, sc.value, sc.seq});
            if (sc.seq >= m_nextSeq)
                m_nextSeq = sc.seq + 1;
        },
        [&](const StoredUser& u) {
            if (!builder.joinable() && !rows.empty())
                builder = std::thread(buildBoards);
            m_users[u.flag] = UserRec{u.gameId, u.devId, u.name};
        });
    if (builder.joinable())
        builder.join();
    else
        buildBoards();
    for (auto& b : m_boards)
        m_scoreCount += b.second->Size();
    if (!ok && error)
        *error = "the store could not be read";
    return ok;
}

size_t CRankService::UserCount() const
{
    std::shared_lock<std::shared_mutex> s(m_state);
    return m_users.size();
}

size_t CRankService::ScoreCount() const
{
    std::shared_lock<std::shared_mutex> s(m_state);
    return m_scoreCount;
}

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
        if (i + static_cast<size_t>(extra) >= len)
            return false;  // the sequence runs past the end
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = p[i + static_cast<size_t>(k)];
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        if (cp >= 0x80 && cp < 0xA0)
            return false;  // C1 controls
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

bool CRankService::IsValidKey(const unsigned char* field, int size)
{
    if (!RP_TextTerminated(field, size) || field[0] == 0)
        return false;
    for (int i = 0; i < size && field[i]; ++i)
        if (field[i] < 0x21 || field[i] > 0x7E)
            return false;
    return true;
}

int CRankService::CheckHead(const unsigned char* body, int32_t* gameId, int32_t* flag) const
{
    const unsigned char* dev = body + 4;
    if (!RP_TextTerminated(dev, RP_DEVID_LEN) || dev[0] == 0)
        return SRV_CODE_BAD_REQUEST;
    *gameId = RP_GetI32(body);
    *flag = RP_GetI32(body + 52);
    std::shared_lock<std::shared_mutex> s(m_state);
    auto it = m_users.find(*flag);
    if (*flag == 0 || it == m_users.end() || it->second.gameId != *gameId ||
        it->second.devId != reinterpret_cast<const char*>(dev))
        return SRV_CODE_FOREIGN_FLAG;
    return SRV_CODE_OK;
}

CRankBoard* CRankService::FindBoard(int32_t gameId, const std::string& key) const
{
    auto it = m_boards.find(std::make_pair(gameId, key));
    return it == m_boards.end() ? nullptr : it->second.get();
}

int32_t CRankService::NewFlag()
{
    // Random rather than sequential, so a flag tells nothing about how many players exist.
    for (;;) {
        int32_t f = static_cast<int32_t>(m_rng() & 0x7FFFFFFF);
        if (f != 0 && m_users.find(f) == m_users.end())
            return f;
    }
}

std::vector<unsigned char> CRankService::Handle(const unsigned char* msg, int len, int* cmd, int* code)
{
    *cmd = -1;
    *code = SRV_CODE_BAD_REQUEST;
    if (!msg || len < RP_HEADER_LEN)
        return {};
    SProtoData h;
    RP_ReadHeader(msg, h);
    *cmd = h.cmd;
    if (h.lead0 != 0 || h.lead1 != 1 || h.type != RP_TYPE_RANK_REQUEST || h.bodyLen < 0 ||
        h.bodyLen != len - RP_HEADER_LEN)
        return CodeReply(h.cmd, SRV_CODE_BAD_REQUEST, code);
    const unsigned char* body = msg + RP_HEADER_LEN;
    switch (h.cmd) {
    case RANK_CMD_CREATE_USER:
        return CreateUser(body, h.bodyLen, code);
    case RANK_CMD_MODIFY_USER_NAME:
        return ModifyName(body, h.bodyLen, code);
    case RANK_CMD_SET_MISSION_POINTS:
        return SetPoints(body, h.bodyLen, code);
    case RANK_CMD_SEARCH_MULTI_POINTS:
        return TopList(body, h.bodyLen, code);
    case RANK_CMD_SEARCH_USER_NEARBY:
        return NearBy(body, h.bodyLen, code);
    case RANK_CMD_SEARCH_RANK_ONCE:
        return RankOnce(body, h.bodyLen, code);
    default:
        return CodeReply(h.cmd, SRV_CODE_UNSUPPORTED, code);
    }
}

std::vector<unsigned char> CRankService::CreateUser(const unsigned char* body, int len, int* code)
{
    SUserCreateParam p;
    if (!RP_DecodeUserCreateParam(body, len, p) || !RP_TextTerminated(body + 4, RP_DEVID_LEN) || body[4] == 0)
        return CodeReply(RANK_CMD_CREATE_USER, SRV_CODE_BAD_REQUEST, code);
    std::string dev(p.devId);
    std::lock_guard<std::mutex> w(m_write);
    int64_t found = m_store->FindUser(p.gameId, dev);
    if (found < 0)
        return CodeReply(RANK_CMD_CREATE_USER, SRV_CODE_STORE_FAILED, code);
    int32_t flag = static_cast<int32_t>(found);
    if (flag == 0) {
        flag = NewFlag();
        StoredUser u{flag, p.gameId, dev, ""};
        if (!m_store->InsertUser(u))
            return CodeReply(RANK_CMD_CREATE_USER, SRV_CODE_STORE_FAILED, code);
        std::unique_lock<std::shared_mutex> s(m_state);
        m_users[flag] = UserRec{p.gameId, dev, ""};
    }
    std::vector<unsigned char> out(4);
    RP_PutI32(out.data(), flag);
    *code = SRV_CODE_OK;
    return Reply(RANK_CMD_CREATE_USER, out);
}

std::vector<unsigned char> CRankService::ModifyName(const unsigned char* body, int len, int* code)
{
    if (len != RP_USER_INFO_LEN)
        return CodeReply(RANK_CMD_MODIFY_USER_NAME, SRV_CODE_BAD_REQUEST, code);
    int32_t gameId = 0, flag = 0;
    int c = CheckHead(body, &gameId, &flag);
    if (c != SRV_CODE_OK)
        return CodeReply(RANK_CMD_MODIFY_USER_NAME, c, code);
    const unsigned char* field = body + 56;
    if (!RP_TextTerminated(field, RP_NAME_LEN))
        return CodeReply(RANK_CMD_MODIFY_USER_NAME, SRV_CODE_BAD_NAME, code);
    std::string name = FieldText(field, RP_NAME_LEN);
    if (!IsValidName(name.data(), name.size()))
        return CodeReply(RANK_CMD_MODIFY_USER_NAME, SRV_CODE_BAD_NAME, code);
    std::lock_guard<std::mutex> w(m_write);
    if (!m_store->UpdateName(flag, name))
        return CodeReply(RANK_CMD_MODIFY_USER_NAME, SRV_CODE_STORE_FAILED, code);
    std::unique_lock<std::shared_mutex> s(m_state);
    m_users[flag].name = name;
    return CodeReply(RANK_CMD_MODIFY_USER_NAME, SRV_CODE_OK, code);
}

std::vector<unsigned char> CRankService::SetPoints(const unsigned char* body, int len, int* code)
{
    SPointSetParam p;
    if (!RP_DecodePointSetParam(body, len, p, RANK_MAX_POINTS_PER_REQUEST) || p.points.empty())
        return CodeReply(RANK_CMD_SET_MISSION_POINTS, SRV_CODE_BAD_REQUEST, code);
    int32_t gameId = 0, flag = 0;
    int c = CheckHead(body, &gameId, &flag);
    if (c != SRV_CODE_OK)
        return CodeReply(RANK_CMD_SET_MISSION_POINTS, c, code);

    size_t n = p.points.size();
    std::vector<unsigned char> codes(n, static_cast<unsigned char>(SRV_CODE_OK));
    struct Pending {
        CRankBoard* board;  // null for a board created by this request
        size_t newBoard;    // index into newBoards when board is null
        int32_t value;
        size_t record;
    };
    std::vector<Pending> pending;
    std::vector<StoredBoard> newBoards;

    std::lock_guard<std::mutex> w(m_write);
    for (size_t i = 0; i < n; ++i) {
        const unsigned char* rec = body + RP_HEAD_LEN + i * RP_POINT_LEN;
        char order = static_cast<char>(rec[20]);
        if (!IsValidKey(rec + 4, RP_RANKKEY_LEN) || (order != '0' && order != '1')) {
            codes[i] = SRV_CODE_BAD_REQUEST;
            continue;
        }
        std::string key = FieldText(rec + 4, RP_RANKKEY_LEN);
        int32_t value = p.points[i].value;
        CRankBoard* board = FindBoard(gameId, key);
        size_t nb = newBoards.size();
        for (size_t k = 0; k < newBoards.size() && !board; ++k)
            if (newBoards[k].key == key)
                nb = k;
        char boardOrder = board ? board->Order() : (nb < newBoards.size() ? newBoards[nb].order : order);
        if (boardOrder != order) {
            codes[i] = SRV_CODE_ORDER_MISMATCH;
            continue;
        }
        // The value to beat: an earlier record of this request, else the stored best.
        bool have = false;
        int32_t best = 0;
        for (const Pending& q : pending)
            if (q.board == board && (board || q.newBoard == nb)) {
                have = true;
                best = q.value;
            }
        if (!have && board)
            have = board->Get(flag, &best);
        bool better = !have || (order == '1' ? value > best : value < best);
        if (!better) {
            codes[i] = SRV_CODE_NOT_BETTER;
            continue;
        }
        if (!board && nb == newBoards.size())
            newBoards.push_back(StoredBoard{0, gameId, key, order});
        pending.push_back(Pending{board, nb, value, i});
    }

    if (!pending.empty()) {
        bool ok = true;
        for (StoredBoard& b : newBoards)
            ok = ok && m_store->InsertBoard(b);
        std::vector<StoredScore> rows;
        int64_t seq = m_nextSeq;
        for (const Pending& q : pending)
            rows.push_back(StoredScore{q.board ? q.board->Id() : newBoards[q.newBoard].id, flag, q.value, seq++});
        ok = ok && m_store->PutScores(rows);
        if (!ok) {
            for (const Pending& q : pending)
                codes[q.record] = SRV_CODE_STORE_FAILED;
        } else {
            std::unique_lock<std::shared_mutex> s(m_state);
            std::vector<CRankBoard*> created;
            for (const StoredBoard& b : newBoards) {
                auto board = std::make_unique<CRankBoard>(b.id, b.order);
                created.push_back(board.get());
                m_boards[std::make_pair(b.gameId, b.key)] = std::move(board);
            }
            for (size_t k = 0; k < pending.size(); ++k) {
                CRankBoard* board = pending[k].board ? pending[k].board : created[pending[k].newBoard];
                if (!board->Get(flag, nullptr))
                    ++m_scoreCount;
                board->Set(flag, pending[k].value, rows[k].seq);
            }
            m_nextSeq = seq;
        }
    }
    *code = SRV_CODE_OK;
    for (unsigned char b : codes)
        if (b != SRV_CODE_OK && b != SRV_CODE_NOT_BETTER)
            *code = b;
    return Reply(RANK_CMD_SET_MISSION_POINTS, codes);
}

void CRankService::AppendEntries(const std::vector<CRankBoard::Item>& items, int32_t self,
                                 std::vector<unsigned char>& body) const
{
    size_t at = body.size();
    body.resize(at + items.size() * RP_ENTRY_LEN);
    for (const CRankBoard::Item& it : items) {
        SRankEntry e;
        memset(&e, 0, sizeof(e));
        e.rank = it.rank;
        e.value = it.value;
        auto u = m_users.find(it.flag);
        const std::string& name = (u != m_users.end() && !u->second.name.empty()) ? u->second.name : std::string();
        strncpy(e.userName, name.empty() ? DefaultName() : name.c_str(), RP_NAME_LEN - 1);
        e.own = it.flag == self ? '1' : '0';
        RP_EncodeRankEntry(e, body.data() + at);
        at += RP_ENTRY_LEN;
    }
}

std::vector<unsigned char> CRankService::TopList(const unsigned char* body, int len, int* code)
{
    SPointSearchNtoMParam p;
    int32_t gameId = 0, flag = 0;
    int c = OpenBoardRequest(RP_DecodeNtoMParam, body, len, 64, p, &gameId, &flag);
    if (c != SRV_CODE_OK)
        return CodeReply(RANK_CMD_SEARCH_MULTI_POINTS, c, code);
    if (p.first < 1 || p.last < p.first || static_cast<int64_t>(p.last) - p.first >= RANK_MAX_LIST)
        return CodeReply(RANK_CMD_SEARCH_MULTI_POINTS, SRV_CODE_BAD_REQUEST, code);
    std::vector<unsigned char> out;
    std::shared_lock<std::shared_mutex> s(m_state);
    CRankBoard* board = FindBoard(gameId, p.rankKey);
    if (board) {
        std::vector<CRankBoard::Item> items;
        board->Range(static_cast<size_t>(p.first - 1), static_cast<size_t>(p.last), items);
        AppendEntries(items, flag, out);
    }
    *code = SRV_CODE_OK;
    return Reply(RANK_CMD_SEARCH_MULTI_POINTS, out);
}

std::vector<unsigned char> CRankService::NearBy(const unsigned char* body, int len, int* code)
{
    SPointSearchNearByParam p;
    int32_t gameId = 0, flag = 0;
    int c = OpenBoardRequest(RP_DecodeNearByParam, body, len, 60, p, &gameId, &flag);
    if (c != SRV_CODE_OK)
        return CodeReply(RANK_CMD_SEARCH_USER_NEARBY, c, code);
    if (p.count <= 0 || p.count % 2 == 0 || p.count > RANK_MAX_LIST)
        return CodeReply(RANK_CMD_SEARCH_USER_NEARBY, SRV_CODE_BAD_REQUEST, code);
    std::shared_lock<std::shared_mutex> s(m_state);
    CRankBoard* board = FindBoard(gameId, p.rankKey);
    long pos = board ? board->Position(flag) : -1;
    if (pos < 0) {
        s.unlock();
        return CodeReply(RANK_CMD_SEARCH_USER_NEARBY, SRV_CODE_NOT_RANKED, code);
    }
    // Centre the window on the player; near either end it slides to stay full.
    long size = static_cast<long>(board->Size());
    long k = p.count;
    long start = pos - k / 2;
    if (start > size - k)
        start = size - k;
    if (start < 0)
        start = 0;
    std::vector<CRankBoard::Item> items;
    board->Range(static_cast<size_t>(start), static_cast<size_t>(start + k), items);
    std::vector<unsigned char> out;
    AppendEntries(items, flag, out);
    *code = SRV_CODE_OK;
    return Reply(RANK_CMD_SEARCH_USER_NEARBY, out);
}

std::vector<unsigned char> CRankService::RankOnce(const unsigned char* body, int len, int* code)
{
    SRankParam p;
    int32_t gameId = 0, flag = 0;
    int c = OpenBoardRequest(RP_DecodeRankParam, body, len, 60, p, &gameId, &flag);
    if (c != SRV_CODE_OK)
        return CodeReply(RANK_CMD_SEARCH_RANK_ONCE, c, code);
    SRankResult r{0, 0, 0};
    {
        std::shared_lock<std::shared_mutex> s(m_state);
        CRankBoard* board = FindBoard(gameId, p.rankKey);
        if (board) {
            int64_t better = 0, equal = 0;
            board->Counts(p.score, &better, &equal);
            r.better = static_cast<int32_t>(better);
            r.equal = static_cast<int32_t>(equal);
            r.worse = static_cast<int32_t>(static_cast<int64_t>(board->Size()) - better - equal);
        }
    }
    std::vector<unsigned char> out(12);
    RP_EncodeRankResult(r, out.data());
    *code = SRV_CODE_OK;
    return Reply(RANK_CMD_SEARCH_RANK_ONCE, out);
}
