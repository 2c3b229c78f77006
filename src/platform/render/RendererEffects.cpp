// Renderer: Effects: round shadows, particles, trails, and the edge smoothing of a finished picture.
#include "platform/render/RendererImpl.h"

namespace platform {

// Pulls a shadow's corners along their lines of sight towards the camera until its depth is
// less by what a depth offset scaled by slope takes off: the depth's largest change per pixel
// across the quad, and a little (what a software renderer's own offset was seen to add). It
// keeps its pixels, and wins the depth test against the ground it lies on or a little under.
// The driver's offset would cost a software renderer one more triangle set-up routine in the
// first frame.
void Renderer::Impl::PullTowardsCamera(Quad& q, const View& v) {
    float x[3], y[3], depth[3], along[4];
    for (int i = 0; i < 4; ++i) {
        const Vec3 p{q.v[i].x, q.v[i].y, q.v[i].z};
        along[i] = Vec3::Dot(p - v.camPos, v.fwd);
        if (along[i] <= 1e-3f) return;  // a corner behind the camera: left as it is
        if (i < 3) {
            const Vec3 ndc = v.unshrunk.MultiplyPoint(p);
            x[i] = ndc.x * v.halfWidth;
            y[i] = ndc.y * v.halfHeight;
            depth[i] = ndc.z * 0.5f;
        }
    }
    const float ax = x[1] - x[0], ay = y[1] - y[0], az = depth[1] - depth[0];
    const float bx = x[2] - x[0], by = y[2] - y[0], bz = depth[2] - depth[0];
    const float det = ax * by - ay * bx;
    if (std::fabs(det) < 1e-6f) return;  // edge-on: none of it shows
    const float slope = std::max(std::fabs((az * by - ay * bz) / det), std::fabs((ax * bz - az * bx) / det));
    const float offset = slope + 2e-6f;
    for (int i = 0; i < 4; ++i) {
        // Window depth is A - B / along, so taking `offset` off it scales `along` by this.
        const float scale = 1.f / (1.f + along[i] * offset / v.depthB);
        EffectVertex& e = q.v[i];
        e.x = v.camPos.x + (e.x - v.camPos.x) * scale;
        e.y = v.camPos.y + (e.y - v.camPos.y) * scale;
        e.z = v.camPos.z + (e.z - v.camPos.z) * scale;
    }
}

void Renderer::Impl::BuildShadows(EffectBatch& b, const View& v) {
    for (const ShadowCaster& s : casters) {
        if (!v.Shows(s.scene)) continue;
        float h = s.size * 0.5f;
        const Vec3& p = s.position;
        if (v.frustum.Classify({{p.x - h, s.y, p.z - h}, {p.x + h, s.y, p.z + h}}) == Planes::Outside) {
            ++stats.culled;
            continue;
        }
        Color c{1, 1, 1, s.alpha};
        Quad q;
        q.v[0] = V({p.x - h, s.y, p.z - h}, 0, 0, c);
        q.v[1] = V({p.x + h, s.y, p.z - h}, 1, 0, c);
        q.v[2] = V({p.x + h, s.y, p.z + h}, 1, 1, c);
        q.v[3] = V({p.x - h, s.y, p.z + h}, 0, 1, c);
        PullTowardsCamera(q, v);
        b.quads.push_back(q);
        b.depth.push_back(Vec3::Dot(p - v.camPos, v.fwd));
    }
}

void Renderer::Impl::BuildParticles(std::vector<EffectBatch>& batches, const View& view) {
    for (ParticleEffect* e : LiveList<ParticleEffect>::All()) {
        if (e->particles().empty() || !LiveList<ParticleEffect>::InWorld(*e, engine) || !view.Shows(e->object().scene())) continue;
        const CpuTexture* tex = e->texture ? &e->texture->texture() : &dot->texture();
        Blend blend = e->additive ? Blend::Additive : Blend::Alpha;
        EffectBatch* b = nullptr;
        for (auto& x : batches)
            if (x.texture == tex && x.blend == blend) b = &x;
        if (!b) {
            batches.push_back({tex, blend, {}, {}});
            b = &batches.back();
        }
        const Mat4& toWorld = e->object().localToWorld();
        float scale = e->worldSpace ? 1.f : e->object().lossyScale().x;
        for (const auto& p : e->particles()) {
            float t = std::clamp(p.age / p.life, 0.f, 1.f);
            Vec3 c = e->worldSpace ? p.position : toWorld.MultiplyPoint3x4(p.position);
            float s = (e->size.x + (e->size.y - e->size.x) * t) * 0.5f * scale;
            Color col = Color::Lerp(e->colorStart, e->colorEnd, t);
            col = {col.r * p.tint.r, col.g * p.tint.g, col.b * p.tint.b, col.a * p.tint.a};
            float cr = std::cos(p.rotation * kDeg) * s, sr = std::sin(p.rotation * kDeg) * s;
            Vec3 ax = view.right * cr + view.up * sr, ay = view.up * cr - view.right * sr;
            Quad q;
            q.v[0] = V(c - ax - ay, 0, 0, col);
            q.v[1] = V(c + ax - ay, 1, 0, col);
            q.v[2] = V(c + ax + ay, 1, 1, col);
            q.v[3] = V(c - ax + ay, 0, 1, col);
            b->quads.push_back(q);
            b->depth.push_back(Vec3::Dot(c - view.camPos, view.fwd));
            ++stats.particles;
        }
    }
}

void Renderer::Impl::BuildTrails(EffectBatch& b, const View& view) {
    double now = engine.time().time;
    for (TrailEffect* tr : LiveList<TrailEffect>::All()) {
        if (!LiveList<TrailEffect>::InWorld(*tr, engine) || !view.Shows(tr->object().scene())) continue;
        std::vector<TrailEffect::Point> pts = tr->points();
        Vec3 head = tr->object().position();
        if (pts.empty() || Vec3::Distance(pts.back().position, head) > 1e-4f) pts.push_back({head, now});
        if (pts.size() < 2) continue;
        size_t n = pts.size();
        std::vector<Vec3> side(n);
        std::vector<float> width(n);
        std::vector<Color> col(n);
        for (size_t i = 0; i < n; ++i) {
            Vec3 a = pts[i > 0 ? i - 1 : 0].position, c = pts[i + 1 < n ? i + 1 : n - 1].position;
            Vec3 tangent = (c - a).Normalized();
            Vec3 toCam = (view.camPos - pts[i].position).Normalized();
            side[i] = Vec3::Cross(tangent, toCam).Normalized();
            float t = std::clamp(static_cast<float>((now - pts[i].born) / std::max(0.001f, tr->time)), 0.f, 1.f);
            width[i] = (tr->width.x + (tr->width.y - tr->width.x) * t) * 0.5f;
            col[i] = Color::Lerp(tr->colorStart, tr->colorEnd, t);
        }
        for (size_t i = 0; i + 1 < n; ++i) {
            Vec3 p0 = pts[i].position, p1 = pts[i + 1].position;
            Quad q;
            q.v[0] = V(p0 - side[i] * width[i], 0, 0, col[i]);
            q.v[1] = V(p1 - side[i + 1] * width[i + 1], 1, 0, col[i + 1]);
            q.v[2] = V(p1 + side[i + 1] * width[i + 1], 1, 1, col[i + 1]);
            q.v[3] = V(p0 + side[i] * width[i], 0, 1, col[i]);
            b.quads.push_back(q);
            b.depth.push_back(Vec3::Dot((p0 + p1) * 0.5f - view.camPos, view.fwd));
        }
    }
}

// Sorts the see-through batches back to front and uploads every batch of the camera at once.
void Renderer::Impl::UploadEffects(std::vector<EffectBatch>& batches) {
    size_t total = 0;
    for (auto& b : batches) total += b.quads.size();
    if (!total) return;
    effectQuads.resize(total);
    size_t at = 0;
    std::vector<uint32_t> order;
    for (auto& b : batches) {
        b.first = at;
        if (b.blend == Blend::Alpha && b.quads.size() > 1) {
            order.resize(b.quads.size());
            for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
            std::stable_sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) { return b.depth[x] > b.depth[y]; });
            for (uint32_t i : order) effectQuads[at++] = b.quads[i];
        } else {
            std::copy(b.quads.begin(), b.quads.end(), effectQuads.begin() + static_cast<std::ptrdiff_t>(at));
            at += b.quads.size();
        }
    }
    EnsureQuadIndices(total);
    BindVao(effectVao);
    effectVbo.Upload(GL_ARRAY_BUFFER, effectQuads.data(), total * sizeof(Quad));
}

void Renderer::Impl::DrawEffects(const std::vector<EffectBatch>& batches, size_t from, size_t to) {
    bool any = false;
    for (size_t i = from; i < to; ++i) any = any || !batches[i].quads.empty();
    if (!any) return;
    UseProgram(effect);
    BindVao(effectVao);
    DepthWrite(false);
    Cull(0);
    for (size_t i = from; i < to; ++i) {
        const EffectBatch& b = batches[i];
        if (b.quads.empty()) continue;
        glUniform1f(effectLoc.additive, b.blend == Blend::Additive ? 1.f : 0.f);
        DrawQuads(b);
    }
}

void Renderer::Impl::DrawQuads(const EffectBatch& b) {
    SetBlend(b.blend);
    BindTexture(b.texture, TexUse::Picture);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quads.size() * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(b.first * 6 * sizeof(uint32_t)));
    ++stats.drawCalls;
    stats.triangles += static_cast<int>(b.quads.size() * 2);
}

// Round shadows are black texels under a vertex alpha, which the world's batch program draws
// exactly as the effects' one would: light scales black to black, and both fade into the fog
// alike. A software renderer then sets their triangles up with the routine it already made
// for the world instead of compiling one more in the first frame.
void Renderer::Impl::DrawShadows(const EffectBatch& b) {
    if (b.quads.empty()) return;
    UseProgram(litBatch);
    BatchLit(1);
    BindVao(effectVao);
    glVertexAttrib3f(1, 0, 1, 0);  // the quads carry no normal: they face up
    DepthWrite(false);
    Cull(0);
    DrawQuads(b);
}

bool Renderer::Impl::WantsSmoothing(GLint target, int w, int h) {
    if (smoothingMode == EdgeSmoothing::Off) return false;
    SamplesSeen& s = samplesSeen;
    if (s.target != target || s.w != w || s.h != h) {
        s = {target, w, h, 0, false};
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        glGetIntegerv(GL_SAMPLES, &s.samples);
        GLint type = GL_NONE, bits = 0;
        const GLenum depth = target == 0 ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, depth, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        if (type != GL_NONE)
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, depth, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &bits);
        s.depth = bits > 0;
    }
    return smoothingMode == EdgeSmoothing::On || s.samples < 2;
}

void Renderer::Impl::DrawSmoothed(GLint target, int w, int h) {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    DepthWrite(false);
    SetBlend(Blend::Off);
    Cull(0);
    glBindTexture(GL_TEXTURE_2D, sceneColor);
    curTexture = sceneColor;
    BindVao(emptyVao);
    const bool marked = samplesSeen.depth;
    if (marked) {
        // Flat pixels are copied and marked far (1), the rest near (0); the full pass, drawn
        // between them, then passes only where a pixel is not flat.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_ALWAYS);
        DepthWrite(true);
        UseProgram(smoothMark);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDepthFunc(GL_GREATER);
        DepthWrite(false);
        ++stats.drawCalls;
        ++stats.triangles;
    }
    UseProgram(smooth);
    glUniform2f(smoothTexel, 1.f / static_cast<float>(w), 1.f / static_cast<float>(h));
    glUniform1i(smoothSearch, 6);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    ++stats.triangles;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    stats.edgeSmoothing = true;
}

}  // namespace platform
