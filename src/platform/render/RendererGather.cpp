// Renderer: Gathering the frame's drawables and lights, merging still meshes, drawing a camera's world.
#include "platform/render/RendererImpl.h"

namespace platform {

// Turns the scene's live lights, sky, meshes and sprites into this frame's lists, then draws those
// lists for one camera at a time. Gathering splits meshes into still ones, merged by texture, lit
// amount and scene into shared world-space buffers, and others drawn singly. Lighting, lists and
// merged groups stay in shared state, so gathering has to run before DrawCamera reads them.
// Merging is divided into a step that only fills arrays (Rebuild) and a step that sends them to
// the GPU (Upload), which lets PrepareAhead do the first part early.
void Renderer::Impl::GatherLighting() {
    lighting = {};
    auto lights = Light::Active(engine);
    Vec3 amb{0, 0, 0};
    for (Light* l : lights) {
        amb += Vec3{l->ambient.r, l->ambient.g, l->ambient.b};
        // Checked after the ambient sum, so a fifth light still counts towards the average ambient
        // although it gets no direction or colour. The uniforms hold four lights.
        if (lighting.count >= 4) continue;
        Vec3 d = l->direction().Normalized();
        int i = lighting.count++;
        // Packed as x, y, z per light for glUniform3fv: light 2 fills slots 6, 7 and 8.
        lighting.dir[i * 3] = d.x; lighting.dir[i * 3 + 1] = d.y; lighting.dir[i * 3 + 2] = d.z;
        lighting.color[i * 3] = l->color.r * l->intensity;
        lighting.color[i * 3 + 1] = l->color.g * l->intensity;
        lighting.color[i * 3 + 2] = l->color.b * l->intensity;
    }
    // Several scenes' lights: their directions add up, their ambient light is shared.
    lighting.ambient = lights.empty() ? Vec3{0.85f, 0.85f, 0.85f} : amb / static_cast<float>(lights.size());

    // Reset each time, so without a sky the defaults apply instead of the last sky's values.
    look = {};
    Sky* s = Sky::Current(engine);
    Light* sun = nullptr;
    if (s) {
        look.top = s->topColor;
        look.horizon = s->horizonColor;
        look.bottom = s->bottomColor;
        look.sunColor = s->sunColor;
        look.cloudColor = s->cloudColor;
        look.cloudRot = s->cloudRotation * kDeg;
        look.cloudCover = s->cloudCover;
        look.cloudScale = s->cloudScale;
        look.fogOn = s->fog ? 1.f : 0.f;
        look.fogStart = s->fogStart;
        // Keeps the fog range wider than zero: a start and end of 50 become 50 and 50.01.
        look.fogEnd = std::max(s->fogEnd, s->fogStart + 0.01f);
        look.fogColor = s->fogColor;
        sun = s->sunLight();
        // A disabled sun counts as none, so the first active light can take its place below.
        if (sun && !sun->isActiveAndEnabled()) sun = nullptr;
    }
    if (!sun && !lights.empty()) sun = lights.front();
    // A light's direction is the way its light travels; negated, it points from the scene towards
    // the sun.
    if (sun) look.sunDir = -sun->direction().Normalized();
    // The sun stays on until it is slightly below the horizon: a y of -0.05 still shows it, -0.2
    // does not.
    look.sunOn = look.sunDir.y > -0.1f ? 1.f : 0.f;
}

// Sorts each mesh in the world into the still, opaque or see-through list, using a per-mesh track
// of how long its transform has stayed unchanged. Sprites join the see-through list, and Merge
// then brings the groups up to date.
void Renderer::Impl::GatherDrawables() {
    opaque.clear();
    see.clear();
    still.clear();
    casters.clear();
    ++frameNumber;
    const std::vector<MeshRenderer*>& all = LiveList<MeshRenderer>::All();
    // Last frame's tracks move to lastTracks, and the new array runs parallel to the live list,
    // one track per index.
    tracks.swap(lastTracks);
    tracks.assign(all.size(), Track{});
    bool looked = false;
    for (size_t i = 0; i < all.size(); ++i) {
        MeshRenderer* r = all[i];
        Track& t = tracks[i];
        // While the live list keeps its order, a mesh finds its track at the same index with no
        // lookup.
        if (i < lastTracks.size() && lastTracks[i].owner == r) {
            t = lastTracks[i];
        } else {
            // The map from mesh to old track is built at most once per call, at the first index
            // that does not match, so one insertion or removal does not cause a search of the
            // whole array for each mesh after it.
            if (!looked) {
                lastTrackAt.clear();
                for (size_t k = 0; k < lastTracks.size(); ++k)
                    if (lastTracks[k].owner) lastTrackAt[lastTracks[k].owner] = k;
                looked = true;
            }
            if (auto at = lastTrackAt.find(r); at != lastTrackAt.end()) t = lastTracks[at->second];
        }
        // One out of the world keeps what it had until it comes back or is forgotten.
        if (!LiveList<MeshRenderer>::InWorld(*r, engine)) continue;
        ++stats.meshes;
        const SceneObject& obj = r->object();
        const Mat4& model = obj.localToWorld();
        const MeshData& mesh = r->mesh();
        const Material* m = r->material;
        Color mc = m ? m->color : Color{};
        Color color{r->color.r * mc.r, r->color.g * mc.g, r->color.b * mc.b, r->color.a * mc.a};
        // The renderer's own texture wins over the material's.
        const TextureRecipe* tex = r->texture ? r->texture : (m ? m->texture : nullptr);
        Program program = m && m->shader == Material::Shader::Badge ? Program::Badge : Program::Lit;
        // Renderer and material must both allow lighting; a missing material does not forbid it.
        float litAmount = (r->lit && (!m || (m->lit && m->shader != Material::Shader::Unlit))) ? 1.f : 0.f;
        bool transparent = r->transparent || (m && m->transparent) || color.a < 0.999f;
        uint64_t version = obj.transformVersion();
        // Met for the first time: still until it moves.
        if (!t.owner) t = {r, version, kQuietFrames, frameNumber};
        // A move drops the count to 0, and the mesh must then go kQuietFrames frames without a new
        // transform version before it is merged again. This keeps a moving mesh from forcing its
        // group to be rebuilt every frame. A newly met mesh starts at the full count and is merged
        // at once.
        t.quiet = t.version == version ? std::min(t.quiet + 1, kQuietFrames) : 0;
        t.version = version;
        t.frame = frameNumber;
        // Done before the still branch leaves the loop, so merged meshes cast their shadows too.
        if (r->castShadow) AddShadowCaster(*r, mesh);
        if (!transparent && program == Program::Lit && t.quiet >= kQuietFrames) {
            // Red goes in the lowest byte and alpha in the highest; AppendWorldVertices unpacks
            // them in the same order. The packed value is also part of the merge key, so a colour
            // change rebuilds the group.
            uint32_t c = static_cast<uint32_t>(Byte(color.r)) | static_cast<uint32_t>(Byte(color.g)) << 8 |
                         static_cast<uint32_t>(Byte(color.b)) << 16 | static_cast<uint32_t>(Byte(color.a)) << 24;
            still.push_back({r, version, c, &mesh, tex ? &tex->texture() : nullptr, litAmount, obj.scene()});
            continue;
        }
        DrawItem it;
        it.model = model;
        NormalMatrix(it.model, it.normal);
        it.color = color;
        it.texture = tex ? &tex->texture() : nullptr;
        it.use = TexUse::Tiled;
        it.mesh = &mesh;
        it.program = program;
        it.lit = litAmount;
        it.gray = m ? m->GetFloat("_GrayscaleAmount") : 0.f;
        it.centre = obj.position();
        it.box = WorldBox(model, mesh.boundsMin, mesh.boundsMax);
        it.mirrored = Mirrored(it.model);
        it.scene = obj.scene();
        (transparent ? see : opaque).push_back(it);
    }
    // Forget the meshes out of the world, once there are many of them.
    if (tracks.size() > static_cast<size_t>(stats.meshes) + 64)
        for (Track& t : tracks)
            if (t.frame != frameNumber) t.owner = nullptr;
    // Sprites are treated as see-through whatever their alpha, so they are sorted by depth for
    // each camera.
    for (SpriteRenderer* s : LiveList<SpriteRenderer>::All()) {
        if (!LiveList<SpriteRenderer>::InWorld(*s, engine)) continue;
        DrawItem it;
        // The sprite's size goes into the model matrix, so one shared quad serves sprites of every
        // size.
        it.model = s->object().localToWorld() * Mat4::TRS({}, Quat::Identity(), {s->size.x, s->size.y, 1});
        NormalMatrix(it.model, it.normal);
        const Material* m = s->drawMaterial();
        Color mc = m ? m->color : Color{};
        it.color = {s->color.r * mc.r, s->color.g * mc.g, s->color.b * mc.b, s->color.a * mc.a};
        // The sprite's own picture comes first, then the material's texture, then none.
        it.texture = s->picture ? &s->picture->pixels() : (m && m->texture ? &m->texture->texture() : nullptr);
        it.use = TexUse::Picture;
        it.mesh = &spriteQuad;
        it.program = !m || m->shader == Material::Shader::Badge ? Program::Badge : Program::Lit;
        it.lit = m && m->shader == Material::Shader::Standard && m->lit ? 1.f : 0.f;
        it.gray = m ? m->GetFloat("_GrayscaleAmount") : 0.f;
        it.centre = s->object().position();
        it.box = WorldBox(it.model, spriteQuad.boundsMin, spriteQuad.boundsMax);
        // Has no effect on a sprite, since DrawItemNow turns culling off for the sprite quad.
        it.mirrored = false;
        it.scene = s->object().scene();
        see.push_back(it);
    }
    // Opaque work in an order that changes the least state: program, texture, mesh.
    std::stable_sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.program != b.program) return a.program < b.program;
        // The order of addresses means nothing in itself; it only brings equal textures, and below
        // equal meshes, next to each other.
        if (a.texture != b.texture) return a.texture < b.texture;
        if (a.lit != b.lit) return a.lit < b.lit;
        return a.mesh < b.mesh;
    });
    // Has to wait until the still list is complete: the groups keep pointers to its elements,
    // which a later push_back could move.
    Merge();
}

// Runs the gathering with the ahead flag set, so Merge rebuilds changed groups but leaves them
// pending. The next Merge without the flag uploads them, even if nothing has changed by then.
void Renderer::Impl::PrepareAhead() {
    ahead = true;
    GatherLighting();
    GatherDrawables();
    // The result is not used here; the call gets the indexing done before the mesh is first drawn.
    // Merged meshes already went through Indexed in Rebuild.
    for (const DrawItem& it : opaque) Indexed(it.mesh);
    // Sprites are drawn on a quad made with the context.
    for (const DrawItem& it : see)
        if (it.mesh != &spriteQuad) Indexed(it.mesh);
    InterfaceList();
    ahead = false;
}

// Records a round shadow for one mesh, sized from its bounds and scale; rotation is not taken into
// account.
void Renderer::Impl::AddShadowCaster(const MeshRenderer& r, const MeshData& m) {
    Vec3 p = r.object().position();
    Vec3 sc = r.object().lossyScale();
    float wx = (m.boundsMax.x - m.boundsMin.x) * std::fabs(sc.x);
    float wz = (m.boundsMax.z - m.boundsMin.z) * std::fabs(sc.z);
    // An explicit size wins. Otherwise it is the wider side plus 15 percent: 2 wide and 1 deep
    // gives 2.3.
    float d = r.shadowSize > 0 ? r.shadowSize : std::max(wx, wz) * 1.15f;
    // Height of the mesh's lowest point above the shadow plane, ignoring rotation. With d at 2, a
    // lift of 2.75 is half of the 5.5 fall-off, so alpha is 0.31; however high the mesh, alpha
    // stays at 0.155 or more.
    float lift = p.y + m.boundsMin.y * std::fabs(sc.y) - r.shadowY;
    // Higher objects cast a fainter shadow.
    float alpha = 0.62f * std::clamp(1.f - std::max(0.f, lift) / (d * 2.5f + 0.5f), 0.25f, 1.f);
    // Raised by 0.015 so that the quad does not share a plane with ground lying exactly at
    // shadowY.
    casters.push_back({p, d, alpha, r.shadowY + 0.015f, r.object().scene()});
}

// Brings the merged groups up to date with this frame's still meshes; a group is rebuilt
// only when what it holds has changed.
void Renderer::Impl::Merge() {
    // The old pointers refer to the last contents of the still list and must go before anything
    // reads them. The groups and their buffers stay.
    for (auto& g : groups) g.items.clear();
    MergedGroup* last = nullptr;
    for (const StillItem& it : still) {
        // Neighbours in the list mostly share a group.
        MergedGroup* group = last && last->texture == it.texture && last->lit == it.lit && last->scene == it.scene ? last : nullptr;
        for (size_t i = 0; !group && i < groups.size(); ++i)
            if (groups[i].texture == it.texture && groups[i].lit == it.lit && groups[i].scene == it.scene) group = &groups[i];
        if (!group) {
            groups.push_back({it.texture, it.lit, it.scene, {}, {}, 0, 0, 0, {}, false, {}, {}});
            // Taken after the push_back, which may move all groups. An older pointer in last is
            // replaced a few lines down, before it is read again.
            group = &groups.back();
        }
        group->items.push_back(&it);
        last = group;
    }
    for (auto& g : groups) {
        mergeKeys.clear();
        // The keys also record order, so the same meshes listed differently count as a change. A
        // group that lost its last mesh differs too, is rebuilt empty, and can then be removed
        // below.
        for (const StillItem* it : g.items) mergeKeys.push_back({it->owner, it->version, it->color, it->mesh});
        if (mergeKeys != g.keys) {
            Rebuild(g);
            g.keys = mergeKeys;
        }
        // Sent as soon as there is a context: in this frame, or in the one after PrepareAhead.
        if (g.pending && !ahead) {
            Upload(g);
            ++stats.mergeRebuilds;
        }
    }
    // A group of an unloaded scene holds nothing now: let it go.
    std::erase_if(groups, [&](MergedGroup& g) {
        if (!g.items.empty() || !g.pieces.empty()) return false;
        // A group that was never uploaded has no GL names to delete.
        if (!g.vao) return true;
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
        // GL drops the binding of a deleted vertex array, and its name may be handed out again, so
        // the remembered binding has to be cleared with it.
        if (curVao == g.vao) curVao = 0;
        return true;
    });
    // Groups in texture order, so that neighbours share a texture.
    std::stable_sort(groups.begin(), groups.end(), [](const MergedGroup& a, const MergedGroup& b) {
        if (a.texture != b.texture) return a.texture < b.texture;
        return a.lit < b.lit;
    });
}

// Bakes the group's meshes into one world-space vertex and index array, with a Piece for each mesh
// that records its box and its ranges. It makes no GL calls of its own; the arrays wait in the
// group for Upload.
void Renderer::Impl::Rebuild(MergedGroup& g) {
    // Meshes near each other sit next to each other, so that what a camera sees is a few
    // long runs of the buffer.
    constexpr float kCell = 16;
    mergeOrder.clear();
    for (size_t i = 0; i < g.items.size(); ++i) {
        Vec3 p = g.items[i]->owner->object().position();
        // floor rather than a plain cast, so that positions on either side of zero fall in
        // different cells: x 20 and z -5 give cell (1, -1).
        mergeOrder.push_back({{static_cast<int>(std::floor(p.x / kCell)), static_cast<int>(std::floor(p.z / kCell))}, i});
    }
    // Ordered by cell x, then cell z, then item index, so equal input gives equal buffers.
    std::sort(mergeOrder.begin(), mergeOrder.end());
    mergedVertices.clear();
    mergedIndices.clear();
    g.pieces.clear();
    for (auto& [cell, i] : mergeOrder) {
        const StillItem& it = *g.items[i];
        const Mat4& model = it.owner->object().localToWorld();
        GLint first = static_cast<GLint>(mergedIndices.size());
        auto lo = static_cast<GLuint>(mergedVertices.size());
        AppendWorldVertices(it, model);
        // The range is inclusive: 4 vertices added after 10 give 10 to 13. The max with 1 avoids
        // wrapping below zero when there are no vertices yet, and the later max keeps hi from
        // falling below lo for a mesh that adds none.
        auto hi = static_cast<GLuint>(std::max<size_t>(mergedVertices.size(), 1) - 1);
        g.pieces.push_back({WorldBox(model, it.mesh->boundsMin, it.mesh->boundsMax), first,
                            static_cast<GLsizei>(mergedIndices.size()) - first, lo, std::max(lo, hi)});
    }
    // The group keeps them until they are sent.
    std::swap(g.pendingVertices, mergedVertices);
    std::swap(g.pendingIndices, mergedIndices);
    g.pending = true;
}

// Creates the group's vertex array and buffers on first use, then replaces their whole contents
// with the pending arrays. Needs a current context.
void Renderer::Impl::Upload(MergedGroup& g) {
    const std::vector<BatchVertex>& vertices = g.pendingVertices;
    const std::vector<uint32_t>& indices = g.pendingIndices;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        BindVao(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glEnableVertexAttribArray(0);
        // Offsets 0, 12, 24 and 32 must match the layout of BatchVertex: position, normal, texture
        // coordinates, colour.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), reinterpret_cast<void*>(12));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), reinterpret_cast<void*>(24));
        glEnableVertexAttribArray(3);
        // GL_TRUE scales the bytes to 0 to 1, so 255 reads as 1.0 in the shader.
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(BatchVertex), reinterpret_cast<void*>(32));
        // The index buffer binding is stored in the vertex array, so it is made while g.vao is
        // bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    }
    // Binding the vertex array also brings back its index buffer, which the second glBufferData
    // below fills. The GL_ARRAY_BUFFER binding is not part of it and has to be set separately.
    BindVao(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(BatchVertex)),
                 vertices.empty() ? nullptr : vertices.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                 indices.empty() ? nullptr : indices.data(), GL_STATIC_DRAW);
    // Counted before the swaps, because vertices and indices are references to the pending arrays.
    MemoryCounters::AddUploaded(vertices.size() * sizeof(BatchVertex) + indices.size() * sizeof(uint32_t));
    // The scratch arrays take them back, keeping their size for the next group.
    std::swap(g.pendingVertices, mergedVertices);
    std::swap(g.pendingIndices, mergedIndices);
    g.pendingVertices = {};
    g.pendingIndices = {};
    g.pending = false;
}

// Appends one mesh to the scratch arrays: its unique vertices moved into world space, then its
// triangles with indices shifted to where those vertices landed.
void Renderer::Impl::AppendWorldVertices(const StillItem& it, const Mat4& model) {
    const bool mirrored = Mirrored(model);
    const IndexedMesh& im = Indexed(it.mesh, mirrored);
    const float* src = it.mesh->vertices.data();
    const float* m = model.m;
    float nm[9];
    NormalMatrix(model, nm);
    uint8_t cr = static_cast<uint8_t>(it.color & 0xff), cg = static_cast<uint8_t>(it.color >> 8 & 0xff);
    uint8_t cb = static_cast<uint8_t>(it.color >> 16 & 0xff), ca = static_cast<uint8_t>(it.color >> 24);
    // Read before any vertex is added: with 100 already there, the mesh's index 3 becomes 103.
    const uint32_t base = static_cast<uint32_t>(mergedVertices.size());
    for (uint32_t u : im.unique) {
        const float* f = src + static_cast<size_t>(u) * MeshData::kFloatsPerVertex;
        float px = f[0], py = f[1], pz = f[2], nx = f[3], ny = f[4], nz = f[5];
        BatchVertex v;
        // The matrix is stored by columns, so the translation sits in elements 12 to 14.
        v.x = m[0] * px + m[4] * py + m[8] * pz + m[12];
        v.y = m[1] * px + m[5] * py + m[9] * pz + m[13];
        v.z = m[2] * px + m[6] * py + m[10] * pz + m[14];
        float wx = nm[0] * nx + nm[3] * ny + nm[6] * nz;
        float wy = nm[1] * nx + nm[4] * ny + nm[7] * nz;
        float wz = nm[2] * nx + nm[5] * ny + nm[8] * nz;
        float l = std::sqrt(wx * wx + wy * wy + wz * wz);
        // A normal of zero length stays zero instead of causing a division by zero.
        float inv = l > 1e-12f ? 1.f / l : 0.f;
        v.nx = wx * inv;
        v.ny = wy * inv;
        v.nz = wz * inv;
        v.u = f[6];
        v.v = f[7];
        v.r = cr;
        v.g = cg;
        v.b = cb;
        v.a = ca;
        mergedVertices.push_back(v);
    }
    // Whole triangles only; a mirrored mesh turns each one round to face out again.
    for (size_t i = 0; i < im.indices.size(); i += 3) {
        // All merged meshes are drawn with one culling mode, so their winding must agree: a
        // mirrored triangle 0, 1, 2 is written as 0, 2, 1.
        mergedIndices.push_back(base + im.indices[i]);
        mergedIndices.push_back(base + im.indices[mirrored ? i + 2 : i + 1]);
        mergedIndices.push_back(base + im.indices[mirrored ? i + 1 : i + 2]);
    }
}

// Draws the visible pieces of each merged group, joining pieces that lie next to each other in the
// index buffer into single draws.
void Renderer::Impl::DrawMerged(const View& v) {
    bool any = false;
    // Looks for a group to draw first, so a camera without any does not switch program.
    for (const auto& g : groups) any = any || (!g.pieces.empty() && v.Shows(g.scene));
    if (!any) return;
    UseProgram(litBatch);
    Cull(1);
    for (const MergedGroup& g : groups) {
        if (g.pieces.empty() || !v.Shows(g.scene)) continue;
        bool bound = false;
        // Binds the group's state only at its first real draw, so a group entirely out of view
        // costs no binds. Empty runs are ignored, which lets the loop below flush without
        // checking.
        auto draw = [&](GLint first, GLsizei count, GLuint lo, GLuint hi) {
            if (!count) return;
            if (!bound) {
                BindTexture(g.texture, TexUse::Tiled);
                BatchLit(g.lit);
                BindVao(g.vao);
                bound = true;
            }
            glDrawRangeElements(GL_TRIANGLES, lo, hi, count, GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(static_cast<size_t>(first) * sizeof(uint32_t)));
            ++stats.drawCalls;
            stats.triangles += count / 3;
        };
        // Neighbouring meshes in view go as one draw; a mesh the driver must clip goes
        // alone, so that its clipping does not slow down the rest.
        // Pieces lie in the buffers in order, so a run's vertices go from its first piece's to
        // its last one's.
        GLint runFirst = 0;
        GLsizei runCount = 0;
        GLuint runLo = 0, runHi = 0;
        for (const Piece& p : g.pieces) {
            Planes::Side side = v.frustum.Classify(p.box);
            if (side == Planes::Outside) {
                ++stats.culled;
                continue;
            }
            if (v.separateClipped && v.clip.Classify(p.box) != Planes::Inside) {
                // The waiting run goes out first, and its count is then zeroed so that the next
                // piece starts a new run rather than being joined across this one.
                draw(runFirst, runCount, runLo, runHi);
                runCount = 0;
                draw(p.first, p.count, p.lo, p.hi);
                continue;
            }
            // Indices 0 to 29 followed by a piece starting at 30 become one draw of 60. A culled
            // piece in between leaves a gap and ends the run.
            if (runCount && runFirst + runCount == p.first) {
                runCount += p.count;
                runHi = p.hi;
            } else {
                draw(runFirst, runCount, runLo, runHi);
                runFirst = p.first;
                runCount = p.count;
                runLo = p.lo;
                runHi = p.hi;
            }
        }
        // The last run has no later piece to flush it.
        draw(runFirst, runCount, runLo, runHi);
    }
}

// Sets what stays the same for a whole camera on each world program, so the item draws only have
// to send their own values.
void Renderer::Impl::CameraUniforms(const View& v) {
    // The fourth component is the fog switch, 1 or 0, not an alpha.
    float fog[4] = {look.fogColor.r, look.fogColor.g, look.fogColor.b, look.fogOn};
    for (auto [prog, loc] : {std::pair{&lit, &litLoc}, std::pair{&litBatch, &litBatchLoc}}) {
        UseProgram(*prog);
        glUniformMatrix4fv(loc->viewProj, 1, GL_FALSE, v.vp.m);
        glUniform3f(loc->camPos, v.camPos.x, v.camPos.y, v.camPos.z);
        glUniform1i(loc->lightCount, lighting.count);
        // All four slots are sent every time; lightCount says how many of them are in use.
        glUniform3fv(loc->lightDir, 4, lighting.dir);
        glUniform3fv(loc->lightColor, 4, lighting.color);
        glUniform3f(loc->ambient, lighting.ambient.x, lighting.ambient.y, lighting.ambient.z);
        glUniform4fv(loc->fogColor, 1, fog);
        glUniform2f(loc->fogRange, look.fogStart, look.fogEnd);
    }
    // Merged vertices carry their own colour, so the uniform colour is plain white.
    glUniform4f(litBatchLoc.color, 1, 1, 1, 1);
    UseProgram(picture);
    glUniformMatrix4fv(pictureLoc.viewProj, 1, GL_FALSE, v.vp.m);
    UseProgram(effect);
    glUniformMatrix4fv(effectLoc.viewProj, 1, GL_FALSE, v.vp.m);
    glUniform3f(effectLoc.camPos, v.camPos.x, v.camPos.y, v.camPos.z);
    glUniform4fv(effectLoc.fogColor, 1, fog);
    glUniform2f(effectLoc.fogRange, look.fogStart, look.fogEnd);
}

void Renderer::Impl::DrawSky(const Camera& cam, float aspect, float guard) {
    // Only the camera's rotation is used, so moving the camera does not shift the sky.
    Mat4 rot = Mat4::TRS({}, cam.object().rotation(), Vec3::One()).Inverse();
    Mat4 inv = (cam.ProjectionMatrix(aspect) * rot).Inverse();
    UseProgram(sky);
    glUniformMatrix4fv(skyLoc.invViewProj, 1, GL_FALSE, inv.m);
    // The same factor by which DrawCamera shrinks the projection: a guard of 2 sends 0.5.
    glUniform2f(skyLoc.clipScale, 1.f / guard, 1.f / guard);
    glUniform3f(skyLoc.top, look.top.r, look.top.g, look.top.b);
    glUniform3f(skyLoc.horizon, look.horizon.r, look.horizon.g, look.horizon.b);
    glUniform3f(skyLoc.bottom, look.bottom.r, look.bottom.g, look.bottom.b);
    glUniform3f(skyLoc.sunDir, look.sunDir.x, look.sunDir.y, look.sunDir.z);
    glUniform3f(skyLoc.sunColor, look.sunColor.r, look.sunColor.g, look.sunColor.b);
    glUniform1f(skyLoc.sunOn, look.sunOn);
    glUniform1f(skyLoc.cloudRot, look.cloudRot);
    glUniform1f(skyLoc.cloudCover, look.cloudCover);
    glUniform1f(skyLoc.cloudScale, look.cloudScale);
    glUniform3f(skyLoc.cloudColor, look.cloudColor.r, look.cloudColor.g, look.cloudColor.b);
    BindTexture(&clouds->texture(), TexUse::Tiled);
    BindVao(emptyVao);
    // The sky leaves no depth behind, so see-through surfaces and effects drawn later are not
    // hidden by it.
    DepthWrite(false);
    SetBlend(Blend::Off);
    Cull(0);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    ++stats.triangles;
}

// Draws one unmerged mesh or sprite. Blending and depth writing are left as the caller set them.
void Renderer::Impl::DrawItemNow(const DrawItem& it) {
    GpuMesh& g = Mesh(it.mesh);
    if (it.program == Program::Badge) {
        UseProgram(picture);
        glUniformMatrix4fv(pictureLoc.model, 1, GL_FALSE, it.model.m);
        glUniform4f(pictureLoc.color, it.color.r, it.color.g, it.color.b, it.color.a);
        glUniform1f(pictureLoc.gray, it.gray);
    } else {
        UseProgram(lit);
        glUniformMatrix4fv(litLoc.model, 1, GL_FALSE, it.model.m);
        glUniformMatrix3fv(litLoc.normalMat, 1, GL_FALSE, it.normal);
        glUniform4f(litLoc.color, it.color.r, it.color.g, it.color.b, it.color.a);
        glUniform1f(litLoc.lit, it.lit);
    }
    BindTexture(it.texture, it.use);
    BindVao(g.vao);
    // Pictures show from both sides; solids only from outside.
    Cull(it.mesh == &spriteQuad ? 0 : (it.mirrored ? 2 : 1));
    // The index range is inclusive, from 0 to g.last, and the null pointer means the start of the
    // vertex array's own index buffer.
    glDrawRangeElements(GL_TRIANGLES, 0, g.last, g.count, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    stats.triangles += g.count / 3;
}

// Draws the world as one camera sees it, from the gathered lists. Opaque work comes first because
// its depth decides where the sky, shadows and see-through surfaces show.
void Renderer::Impl::DrawCamera(const Camera& cam, int w, int h, bool first) {
    float aspect = static_cast<float>(w) / static_cast<float>(h);
    Mat4 vp = cam.ViewProjection(w, h);
    float guard = GuardBand(w, h);
    SetViewport(w, h, guard);
    // guardWorks is read only after SetViewport has run. Where the guard band does not work, the
    // factor becomes 1 and the projection stays as it is.
    if (guard > 1 && !guardWorks) guard = 1;
    Mat4 shrunk = vp;
    for (int c = 0; c < 4; ++c) {
        // Dividing the x and y rows pulls clip positions towards the centre: with a guard of 2,
        // the right edge of the picture moves from 1 to 0.5.
        shrunk.at(0, c) /= guard;
        shrunk.at(1, c) /= guard;
    }
    Quat rot = cam.object().rotation();
    // The planes of the shrunk matrix reach guard times farther sideways than the true view, so a
    // mesh crossing the screen edge can still need no clipping.
    View v{shrunk, Planes(vp), Planes(shrunk), software,
           cam.object().position(), rot * Vec3::Right(), rot * Vec3::Up(), rot * Vec3::Forward(), cam.object().scene(),
           // The projection's z row holds -2B at its w column.
           vp, 0.5f * static_cast<float>(w), 0.5f * static_cast<float>(h), -0.5f * cam.ProjectionMatrix(aspect).at(2, 3)};
    ++stats.cameras;

    // glClear obeys the depth mask, so with depth writes off the depth buffer would keep its old
    // contents.
    DepthWrite(true);
    switch (cam.clearMode) {
        case Camera::ClearMode::Sky:
            // The sky goes in after the opaque world, where nothing covers it.
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case Camera::ClearMode::SolidColor:
            glClearColor(cam.background.r, cam.background.g, cam.background.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case Camera::ClearMode::DepthOnly:
            // The first camera has no picture beneath it to keep, so it clears the colour as well.
            if (first) {
                glClearColor(cam.background.r, cam.background.g, cam.background.b, 1);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            } else {
                glClear(GL_DEPTH_BUFFER_BIT);
            }
            break;
    }
    CameraUniforms(v);

    DepthWrite(true);
    SetBlend(Blend::Off);
    DrawMerged(v);
    for (const DrawItem& it : opaque) {
        if (!v.Shows(it.scene)) continue;
        if (v.frustum.Classify(it.box) == Planes::Outside) {
            ++stats.culled;
            continue;
        }
        DrawItemNow(it);
    }
    if (cam.clearMode == Camera::ClearMode::Sky) DrawSky(cam, aspect, guard);

    // Shadows, particles and trails of this camera go up in one upload: batch 0 is the shadows.
    std::vector<EffectBatch> batches;
    batches.push_back({&shadow, Blend::Alpha, {}, {}});
    // Filled before BuildParticles, which may add batches and so move the ones already in the
    // vector.
    BuildShadows(batches[0], v);
    BuildParticles(batches, v);
    batches.push_back({&strip->texture(), Blend::Alpha, {}, {}});
    BuildTrails(batches.back(), v);
    UploadEffects(batches);

    // Shadows go before the see-through surfaces, so that those blend over them.
    DrawShadows(batches[0]);

    // See-through surfaces, farthest first; pictures keep depth so effects behind them hide.
    std::vector<std::pair<float, const DrawItem*>> order;
    for (const DrawItem& it : see) {
        if (!v.Shows(it.scene)) continue;
        if (v.frustum.Classify(it.box) == Planes::Outside) {
            ++stats.culled;
            continue;
        }
        // Depth is measured along the viewing direction, not as the straight distance to the
        // camera.
        order.push_back({Vec3::Dot(it.centre - v.camPos, v.fwd), &it});
    }
    // Stable, so surfaces at equal depth keep their gathered order from frame to frame and do not
    // flicker.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    SetBlend(Blend::Alpha);
    for (const auto& [depth, it] : order) {
        DepthWrite(it->mesh == &spriteQuad);
        DrawItemNow(*it);
    }

    // Starts at 1 because batch 0, the shadows, has already been drawn.
    DrawEffects(batches, 1, batches.size());
    // Leaves depth writing on and blending off for whatever is drawn next.
    DepthWrite(true);
    SetBlend(Blend::Off);
}

}  // namespace platform
