#include "platform/render/ShaderSources.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace platform::shaders {

namespace {

// Shader text as the driver gets it: without comments, indents or empty lines, which only
// make the browser's download bigger. Worked out while compiling; the array keeps the
// source's length, the rest zeros.
template <size_t N>
constexpr std::array<char, N> Squeezed(const char* text) {
    std::array<char, N> out{};
    size_t at = 0;
    bool lineStart = true;
    for (size_t i = 0; i + 1 < N && text[i];) {
        const char c = text[i];
        if (c == '/' && text[i + 1] == '/') {
            while (text[i] && text[i] != '\n') ++i;
            continue;
        }
        ++i;
        if (lineStart && (c == ' ' || c == '\n')) continue;
        if (c == '\n')
            while (at && out[at - 1] == ' ') --at;
        out[at++] = c;
        lineStart = c == '\n';
    }
    return out;
}
template <size_t N>
constexpr std::array<char, N> Squeezed(const char (&text)[N]) {
    return Squeezed<N>(&text[0]);
}
template <size_t N>
constexpr std::array<char, N> Squeezed(const std::array<char, N>& text) {
    return Squeezed<N>(text.data());
}

// Shader text put together from shared pieces while compiling.
template <size_t... N>
constexpr auto Joined(const char (&... parts)[N]) {
    std::array<char, (N + ...) - sizeof...(N) + 1> out{};
    size_t at = 0;
    for (std::string_view part : {std::string_view(parts, N - 1)...})
        for (char c : part) out[at++] = c;
    return out;
}

}  // namespace

// Soft light for a low-poly look: squared half-Lambert per light and a sky-tinted ambient that
// is a little brighter on faces turned up. Every face is flat, so the light is worked out once
// per vertex and handed on unchanged ("flat"): the same as per pixel, at a fraction of the cost.
constexpr auto kLightingText = Squeezed(R"(
uniform int uLightCount;
uniform vec3 uLightDir[4];
uniform vec3 uLightColor[4];
uniform vec3 uAmbient;
uniform float uLit;
vec4 Tint(vec4 color, vec3 normal) {
    vec3 n = normalize(normal);
    vec3 light = uAmbient * (0.78 + 0.22 * n.y);
    for (int i = 0; i < 4; ++i) {
        if (i >= uLightCount) break;
        float d = dot(n, -uLightDir[i]) * 0.5 + 0.5;
        light += uLightColor[i] * (d * d);
    }
    return vec4(color.rgb * mix(vec3(1.0), light, uLit), color.a);
}
)");
const char* const kLighting = kLightingText.data();

constexpr auto kMeshVertexText = Squeezed(R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform vec4 uColor;
out vec3 vWorld;
out vec2 vUv;
flat out vec4 vTint;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vUv = aUv;
    vTint = Tint(uColor, uNormalMat * aNormal);
    gl_Position = uViewProj * w;
}
)");
const char* const kMeshVertex = kMeshVertexText.data();

// Many still meshes merged into one draw: vertices already in the world, each with its colour.
constexpr auto kBatchVertexText = Squeezed(R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec2 vUv;
flat out vec4 vTint;
void main() {
    vWorld = aPos;
    vUv = aUv;
    vTint = Tint(aColor, aNormal);
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)");
const char* const kBatchVertex = kBatchVertexText.data();

// The lit surface's texture under its light, fading into the distance fog.
constexpr auto kLitFragmentText = Squeezed(R"(
in vec3 vWorld;
in vec2 vUv;
flat in vec4 vTint;
uniform sampler2D uTex;
uniform float uLit;
uniform vec3 uCamPos;
uniform vec4 uFogColor;
uniform vec2 uFogRange;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTex, vUv);
    vec3 c = vTint.rgb * t.rgb;
    float f = clamp((length(vWorld - uCamPos) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
    c = mix(c, uFogColor.rgb, f * uFogColor.a * uLit);
    fragColor = vec4(c, vTint.a * t.a);
}
)");
const char* const kLitFragment = kLitFragmentText.data();

// Pictures (and meshes of the badge material): position and texture coordinates only.
constexpr auto kPictureVertexText = Squeezed(R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProj;
uniform mat4 uModel;
out vec2 vUv;
void main() {
    vUv = aUv;
    gl_Position = uViewProj * (uModel * vec4(aPos, 1.0));
}
)");
const char* const kPictureVertex = kPictureVertexText.data();

// Pictures that can be shown grey: 1 grey, 0 full colour, below 0 as 0.
constexpr auto kBadgeFragmentText = Squeezed(R"(
in vec2 vUv;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform float uGray;
out vec4 fragColor;
void main() {
    vec4 c = uColor * texture(uTex, vUv);
    if (c.a < 0.004) discard;
    float g = clamp(uGray, 0.0, 1.0);
    float l = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    c.rgb = mix(c.rgb, vec3(l * 0.85 + 0.1), g);
    fragColor = c;
}
)");
const char* const kBadgeFragment = kBadgeFragmentText.data();

constexpr auto kEffectVertexText = Squeezed(R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
    vUv = aUv;
    vColor = aColor;
    vWorld = aPos;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)");
const char* const kEffectVertex = kEffectVertexText.data();

constexpr auto kEffectFragmentText = Squeezed(R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
uniform sampler2D uTex;
uniform vec3 uCamPos;
uniform vec4 uFogColor;
uniform vec2 uFogRange;
uniform float uAdditive;
out vec4 fragColor;
void main() {
    vec4 c = vColor * texture(uTex, vUv);
    float f = clamp((length(vWorld - uCamPos) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0) * uFogColor.a;
    c.rgb = mix(mix(c.rgb, uFogColor.rgb, f), c.rgb * (1.0 - f), uAdditive);
    fragColor = c;
}
)");
const char* const kEffectFragment = kEffectFragmentText.data();

constexpr auto kSkyVertexText = Squeezed(R"(
uniform vec2 uClipScale;
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vNdc = p * 2.0 - 1.0;
    // At the far plane: drawn after the world, only where nothing else is. The scale undoes
    // a viewport made larger than the screen.
    gl_Position = vec4(vNdc * uClipScale, 1.0, 1.0);
}
)");
const char* const kSkyVertex = kSkyVertexText.data();

constexpr auto kSkyFragmentText = Squeezed(R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uSunOn;
uniform sampler2D uClouds;
uniform float uCloudRot;
uniform float uCloudCover;
uniform float uCloudScale;
uniform vec3 uCloudColor;
out vec4 fragColor;
void main() {
    vec4 p = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 d = normalize(p.xyz / p.w);
    float y = d.y;
    vec3 c = y >= 0.0 ? mix(uHorizon, uTop, smoothstep(0.0, 0.65, pow(y, 0.8)))
                      : mix(uHorizon, uBottom, smoothstep(0.0, 0.35, -y));
    float s = max(dot(d, uSunDir), 0.0);
    c += uSunColor * (pow(s, 10.0) * 0.22 + pow(s, 120.0) * 0.35) * uSunOn;
    if (y > 0.0) {
        float cr = cos(uCloudRot), sr = sin(uCloudRot);
        vec2 xz = vec2(cr * d.x - sr * d.z, sr * d.x + cr * d.z);
        vec2 uv = xz / (y + 0.1) * 0.16 * uCloudScale;
        float n = texture(uClouds, uv).a;
        float lit = texture(uClouds, uv + uSunDir.xz * 0.015).a;
        float a = smoothstep(1.0 - uCloudCover - 0.08, 1.0 - uCloudCover + 0.22, n) * smoothstep(0.0, 0.2, y);
        vec3 cloud = uCloudColor * (0.93 + 0.07 * n) - vec3(0.10, 0.08, 0.04) * clamp((lit - n) * 6.0, 0.0, 1.0);
        c = mix(c, cloud, a * 0.92);
    }
    c += uSunColor * smoothstep(0.9986, 0.9992, s) * uSunOn;
    fragColor = vec4(c, 1.0);
}
)");
const char* const kSkyFragment = kSkyFragmentText.data();

constexpr auto kScreenVertexText = Squeezed(R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)");
const char* const kScreenVertex = kScreenVertexText.data();

// Edge smoothing for pictures drawn without multisampling. Where the brightness around a pixel
// jumps, it finds which way the edge runs, follows it both ways to its ends and takes its
// colour from a little across the edge, as much as the pixel's place along the stair step
// asks; lone pixels are blended with their neighbours. Flat colour is left as it is.
// The search runs to a uniform, not a constant: a loop the compiler cannot unroll is one a
// software renderer leaves as soon as no pixel of a block needs it, and most blocks are flat.
// The marking pass copies the picture and tells by depth which pixels are not flat, so that
// the full pass runs only there: a software renderer skips the blocks the depth test rejects
// before shading them, where a branch inside the shader would still cost every pixel.
// Both passes start with the same look at a pixel's neighbours, so they agree on which are flat.
// They find their pixel from vUv rather than gl_FragCoord: with one vec2 in and nothing else,
// like pictures and the sky, a software renderer sets up all their triangles with one routine,
// compiled once per start.
namespace {

constexpr char kSmoothCommon[] = R"(
in vec2 vUv;
uniform sampler2D uScene;
out vec4 fragColor;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
float LumaAt(ivec2 p, ivec2 last) { return Luma(texelFetch(uScene, clamp(p, ivec2(0), last), 0).rgb); }
)";

constexpr char kSmoothLook[] = R"(
    ivec2 last = textureSize(uScene, 0) - 1;
    ivec2 p = ivec2(vUv * vec2(last + 1));
    vec3 centre = texelFetch(uScene, p, 0).rgb;
    float m = Luma(centre);
    float n = LumaAt(p + ivec2(0, 1), last), s = LumaAt(p - ivec2(0, 1), last);
    float e = LumaAt(p + ivec2(1, 0), last), w = LumaAt(p - ivec2(1, 0), last);
    float hi = max(max(max(n, s), max(e, w)), m);
    float lo = min(min(min(n, s), min(e, w)), m);
    float range = hi - lo;
    bool plain = range < max(0.04, hi * 0.12);
)";

constexpr auto kSmoothMarkText = Squeezed(Joined(kSmoothCommon, R"(
void main() {)", kSmoothLook, R"(
    fragColor = vec4(centre, 1.0);
    gl_FragDepth = plain ? 1.0 : 0.0;
}
)"));

constexpr auto kSmoothText = Squeezed(Joined(kSmoothCommon, R"(
uniform vec2 uTexel;
uniform int uSearch;   // steps along an edge, each way
float LumaAt(vec2 uv) { return Luma(texture(uScene, uv).rgb); }
void main() {)", kSmoothLook, R"(
    if (plain) {
        fragColor = vec4(centre, 1.0);
        return;
    }
    float ne = LumaAt(p + ivec2(1, 1), last), nw = LumaAt(p + ivec2(-1, 1), last);
    float se = LumaAt(p + ivec2(1, -1), last), sw = LumaAt(p + ivec2(-1, -1), last);
    // An edge along x changes brightness most across y, and the other way round.
    float alongX = abs(nw + ne - 2.0 * n) + 2.0 * abs(w + e - 2.0 * m) + abs(sw + se - 2.0 * s);
    float alongY = abs(nw + sw - 2.0 * w) + 2.0 * abs(n + s - 2.0 * m) + abs(ne + se - 2.0 * e);
    bool horizontal = alongX >= alongY;
    float before = horizontal ? s : w, after = horizontal ? n : e;
    float across = horizontal ? uTexel.y : uTexel.x;
    float other = after, gradient = abs(after - m);
    if (abs(before - m) >= gradient) {
        other = before;
        gradient = abs(before - m);
        across = -across;
    }
    // Halfway to the neighbour across the edge, walk along it until the brightness changes.
    vec2 uv = vUv;
    if (horizontal) uv.y += across * 0.5;
    else uv.x += across * 0.5;
    vec2 step = horizontal ? vec2(uTexel.x, 0.0) : vec2(0.0, uTexel.y);
    float edgeLuma = 0.5 * (m + other);
    float enough = gradient * 0.25;
    vec2 uv1 = uv - step, uv2 = uv + step;
    float d1 = LumaAt(uv1) - edgeLuma, d2 = LumaAt(uv2) - edgeLuma;
    // Lanes that left above count as finished, so that a block of flat pixels stops at once.
    bool end1 = plain || abs(d1) >= enough, end2 = plain || abs(d2) >= enough;
    for (int i = 0; i < uSearch; ++i) {
        if (end1 && end2) break;
        float stride = i < 2 ? 1.5 : (i < 4 ? 2.0 : 4.0);
        if (!end1) {
            uv1 -= step * stride;
            d1 = LumaAt(uv1) - edgeLuma;
            end1 = abs(d1) >= enough;
        }
        if (!end2) {
            uv2 += step * stride;
            d2 = LumaAt(uv2) - edgeLuma;
            end2 = abs(d2) >= enough;
        }
    }
    float dist1 = horizontal ? vUv.x - uv1.x : vUv.y - uv1.y;
    float dist2 = horizontal ? uv2.x - vUv.x : uv2.y - vUv.y;
    bool nearFirst = dist1 < dist2;
    float nearest = min(dist1, dist2);
    // Only the pixels on the step's low side move, towards the end that closes it.
    bool lower = m < edgeLuma;
    bool closes = ((nearFirst ? d1 : d2) < 0.0) != lower;
    float shift = closes ? 0.5 - nearest / (dist1 + dist2) : 0.0;
    float average = (2.0 * (n + s + e + w) + ne + nw + se + sw) / 12.0;
    float lone = clamp(abs(average - m) / range, 0.0, 1.0);
    lone = (-2.0 * lone + 3.0) * lone * lone;
    shift = max(shift, lone * lone * 0.75);
    vec2 at = vUv;
    if (horizontal) at.y += shift * across;
    else at.x += shift * across;
    fragColor = vec4(texture(uScene, at).rgb, 1.0);
}
)"));

}  // namespace

const char* const kSmoothFragment = kSmoothText.data();
const char* const kSmoothMarkFragment = kSmoothMarkText.data();

const ProgramSources kPrograms[7] = {
    {"lit", kLighting, kMeshVertex, kLitFragment},
    {"merged", kLighting, kBatchVertex, kLitFragment},
    {"badge", nullptr, kPictureVertex, kBadgeFragment},
    {"effect", nullptr, kEffectVertex, kEffectFragment},
    {"sky", nullptr, kSkyVertex, kSkyFragment},
    {"smoothing", nullptr, kScreenVertex, kSmoothFragment},
    {"smoothing marks", nullptr, kScreenVertex, kSmoothMarkFragment},
};

}  // namespace platform::shaders
