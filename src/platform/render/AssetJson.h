#pragma once
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/math/Color.h"
#include "platform/math/Vec2.h"

namespace platform {

class AssetLibrary;

// Typed reading of one JSON object of an asset file (a recipe, a picture, a material), with
// a message naming the file and the field for the first thing that is wrong.
class AssetJson {
public:
    AssetJson(const nlohmann::json& object, std::string where) : j_(object), where_(std::move(where)) {}

    // Reads a whole asset file (JSON with comments) from below the asset folders; `text`, when
    // given, keeps its bytes.
    static bool Load(AssetLibrary& lib, const std::string& relative, nlohmann::json& out, std::string& error,
                     std::string* text = nullptr);

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const nlohmann::json& json() const { return j_; }
    bool Has(const char* key) const { return j_.is_object() && j_.contains(key); }

    // Refuses keys that are not in the list, so that typing mistakes show.
    void AllowOnly(std::initializer_list<const char*> keys);
    float Float(const char* key, float fallback, float min = -1e30f, float max = 1e30f);
    int Int(const char* key, int fallback, int min, int max);
    bool Bool(const char* key, bool fallback);
    std::string Text(const char* key, const std::string& fallback);
    Color Colour(const char* key, Color fallback);
    Vec2 Vector2(const char* key, Vec2 fallback);
    // A value read elsewhere: parses a colour from any JSON value.
    bool ParseColour(const nlohmann::json& v, Color& out, const std::string& field);
    bool ParseVector2(const nlohmann::json& v, Vec2& out, const std::string& field);
    void Fail(const std::string& field, const std::string& message);

private:
    const nlohmann::json& j_;
    std::string where_;
    std::string error_;
};

}  // namespace platform
