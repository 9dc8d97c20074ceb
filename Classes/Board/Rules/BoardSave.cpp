// The board modes' saved-game document, written compactly and read with per-member defaults. The
// file container around it is CFileRD's.
#include "Board/Rules/BoardSave.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

std::string BoardSave_Write(const GAME_SET& mode, const BoardSaveData& data) {
    rapidjson::StringBuffer sb(nullptr, 256);
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    w.StartObject();
    w.Key(mode.keyPositionPre);
    w.String(data.positionPre.data(), rapidjson::SizeType(data.positionPre.size()));
    w.Key(mode.keyPosition);
    w.String(data.position.data(), rapidjson::SizeType(data.position.size()));
    w.Key(mode.keyCurScore);
    w.Int(data.curScore);
    w.Key(mode.keyTarget);
    w.Int(data.target);
    w.Key(mode.keyCostTime);
    w.Double(double(data.costTime));
    w.Key(mode.keyStepCount);
    w.Int(data.stepCount);
    w.EndObject();
    return std::string(sb.GetString(), sb.GetSize());
}

namespace {

const rapidjson::Value* member(const rapidjson::Value& obj, const char* name) {
    if (name == nullptr) return nullptr;
    auto it = obj.FindMember(name);
    return it == obj.MemberEnd() ? nullptr : &it->value;
}

int intOr(const rapidjson::Value& obj, const char* name, int dflt) {
    const rapidjson::Value* v = member(obj, name);
    return v && v->IsInt() ? v->GetInt() : dflt;
}

std::string textOr(const rapidjson::Value& obj, const char* name) {
    const rapidjson::Value* v = member(obj, name);
    return v && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : std::string();
}

}  // namespace

bool BoardSave_Read(const GAME_SET& mode, const char* payload, BoardSaveData& data) {
    data = BoardSaveData();
    if (payload == nullptr || payload[0] == '\0') return false;
    rapidjson::Document doc;
    doc.Parse(payload);
    if (doc.HasParseError() || !doc.IsObject()) return false;
    data.position = textOr(doc, mode.keyPosition);
    if (data.position.empty()) return false;  // the game was over or never started
    data.positionPre = textOr(doc, mode.keyPositionPre);
    // The hint reads NUMBER_VALS at the target index: a damaged file must not point it outside
    // the table (17 is the "all reached" value).
    data.target = intOr(doc, mode.keyTarget, 10);
    if (data.target < 0 || data.target > MAX_VALUE_INDEX + 1) data.target = 10;
    data.curScore = intOr(doc, mode.keyCurScore, 0);
    const rapidjson::Value* t = member(doc, mode.keyCostTime);
    data.costTime = t && t->IsNumber() ? float(t->GetDouble()) : 0.f;
    data.stepCount = intOr(doc, mode.keyStepCount, 0);
    return true;
}
