#include "platform/render/ShaderSources.h"

namespace platform::shaders {

const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormalMat;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    vUv = aUv;
    vColor = vec4(1.0);
    gl_Position = uViewProj * w;
}
)";

// Many still meshes merged into one draw: vertices already in the world, each with its colour.
const char* const kBatchVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    vWorld = aPos;
    vNormal = aNormal;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Soft light for a low-poly look: squared half-Lambert per light, a sky-tinted ambient that is a
// little brighter on faces turned up, and distance fog.
const char* const kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform float uLit;
uniform vec3 uCamPos;
uniform int uLightCount;
uniform vec3 uLightDir[4];
uniform vec3 uLightColor[4];
uniform vec3 uAmbient;
uniform vec4 uFogColor;
uniform vec2 uFogRange;
out vec4 fragColor;
void main() {
    vec4 base = uColor * vColor * texture(uTex, vUv);
    vec3 n = normalize(vNormal);
    vec3 light = uAmbient * (0.78 + 0.22 * n.y);
    for (int i = 0; i < 4; ++i) {
        if (i >= uLightCount) break;
        float d = dot(n, -uLightDir[i]) * 0.5 + 0.5;
        light += uLightColor[i] * (d * d);
    }
    vec3 c = mix(base.rgb, base.rgb * light, uLit);
    float f = clamp((length(vWorld - uCamPos) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
    c = mix(c, uFogColor.rgb, f * uFogColor.a * uLit);
    fragColor = vec4(c, base.a);
}
)";

// Pictures that can be shown grey: 1 grey, 0 full colour, below 0 as 0.
const char* const kBadgeFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform float uGray;
out vec4 fragColor;
void main() {
    vec4 c = uColor * vColor * texture(uTex, vUv);
    if (c.a < 0.004) discard;
    float g = clamp(uGray, 0.0, 1.0);
    float l = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    c.rgb = mix(c.rgb, vec3(l * 0.85 + 0.1), g);
    fragColor = c;
}
)";

const char* const kEffectVertex = R"(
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
)";

const char* const kEffectFragment = R"(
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
)";

const char* const kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vNdc = p * 2.0 - 1.0;
    // At the far plane: drawn after the world, only where nothing else is.
    gl_Position = vec4(vNdc, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(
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
)";

const char* const kInterfaceVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kInterfaceFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTex, vUv); }
)";

}  // namespace platform::shaders
