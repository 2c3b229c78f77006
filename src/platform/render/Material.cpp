/*
 * Builds materials from JSON files or from three built-in presets. Load starts from the preset of
 * the file's shader, lays the file's fields over it, and resolves the texture last, once the
 * fields have proved valid.
 */
#include "platform/render/Material.h"

#include "platform/render/AssetJson.h"
#include "platform/render/TextureRecipe.h"
#include "platform/scenefile/AssetLibrary.h"

namespace platform {

// Looks up with find, as operator[] would add the name and make HasFloat answer true for it.
float Material::GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.f : it->second;
}

std::unique_ptr<Material> Material::BuiltIn(Shader shader) {
    auto m = std::make_unique<Material>();
    m->shader = shader;
    if (shader == Shader::Badge) {
        m->lit = false;
        m->transparent = true;
        m->SetFloat("_GrayscaleAmount", 0);
    }
    if (shader == Shader::Unlit) m->lit = false;
    return m;
}

std::unique_ptr<Material> Material::Load(const std::string& name, AssetLibrary& lib, std::string& error) {
    std::string rel = "materials/" + name + ".json";
    // The file is looked for first, so a materials/badge.json replaces the built-in badge.
    if (lib.Locate(rel).empty()) {
        if (name == "badge") return BuiltIn(Shader::Badge);
        if (name == "standard") return BuiltIn(Shader::Standard);
        if (name == "unlit") return BuiltIn(Shader::Unlit);
        error = "no material \"" + name + "\" (" + rel + ")";
        return nullptr;
    }
    nlohmann::json j;
    if (!AssetJson::Load(lib, rel, j, error)) return nullptr;
    AssetJson r(j, lib.Locate(rel).string());
    r.AllowOnly({"shader", "color", "texture", "lit", "transparent", "floats"});
    std::string sh = r.Text("shader", "standard");
    Shader shader = Shader::Standard;
    if (sh == "badge") shader = Shader::Badge;
    else if (sh == "unlit") shader = Shader::Unlit;
    else if (sh != "standard") r.Fail("shader", "unknown shader \"" + sh + "\"; known shaders: standard, badge, unlit");
    auto m = BuiltIn(shader);
    // The preset's own value is the default for each field: a badge file without "lit" stays
    // unlit, and one with "lit": true becomes lit.
    m->color = r.Colour("color", m->color);
    m->lit = r.Bool("lit", m->lit);
    m->transparent = r.Bool("transparent", m->transparent);
    std::string tex = r.Text("texture", "");
    if (r.Has("floats")) {
        if (!j["floats"].is_object()) r.Fail("floats", "expected {\"name\": number, ...}");
        else
            for (auto& [k, v] : j["floats"].items()) {
                if (!v.is_number()) { r.Fail("floats", "\"" + k + "\" must be a number"); break; }
                m->SetFloat(k, v.get<float>());
            }
    }
    // Checked before the texture is looked up, so a bad field is reported ahead of a missing
    // texture.
    if (!r.ok()) { error = r.error(); return nullptr; }
    if (!tex.empty()) {
        std::string err;
        if (tex == name) {
            // The library is loading this name already; a recipe named like its material is read here.
            nlohmann::json rj;
            auto own = std::make_shared<TextureRecipe>();
            std::string rel2 = "recipes/" + tex + ".json";
            if (lib.Locate(rel2).empty()) err = "no texture recipe \"" + tex + "\" (" + rel2 + ")";
            else if (AssetJson::Load(lib, rel2, rj, err) && own->Read(rj, lib.Locate(rel2).string(), err)) {
                own->Offer();
                // `texture` is a plain pointer; this shared pointer keeps the recipe alive behind
                // it, also for copies of the material.
                m->ownTexture_ = own;
                m->texture = own.get();
            }
        } else {
            m->texture = lib.Get<TextureRecipe>(tex, &err);
        }
        // A texture that was named but not found fails the whole material; a file that names none
        // loads with a null texture.
        if (!m->texture) { error = lib.Locate(rel).string() + ": field \"texture\": " + err; return nullptr; }
    }
    return m;
}

}  // namespace platform
