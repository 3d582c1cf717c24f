/*
 * Draws one frame of the scene with OpenGL 3.3 from a DrawList and a camera. Create compiles the
 * programs and fills the static buffers; each Draw then limits itself to the shown columns and
 * runs DrawScene, either straight into the window or into an offscreen target that a grading pass
 * copies over through a colour table. DrawScene keeps a fixed order: opaque meshes, floors, sea,
 * shadows, blended meshes. The passes lean on state left by earlier ones, above all the instance
 * buffers and counts the opaque pass leaves for the blended one, and the uniforms kept in the mesh
 * program. All of it needs the GL context to be current, the destructor too.
 */
#include "app/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "app/CameraView.h"
#include "app/PrimitiveMeshes.h"
#include "platform/ColorGrading.h"

namespace app {

namespace {

using ShadowInstance = Renderer::ShadowInstance;

// The look: a warm sun from the upper left behind the camera, a blue sky and a sandy bounce
// light, fog that melts the far sea into the sky.
const glm::vec3 kSunDirection = glm::normalize(glm::vec3(-0.45f, 0.85f, -0.35f));  // toward the sun
// Sun and ambient are balanced so that level ground stays just under full white: facing straight
// up, the wrapped sun term is about 0.86, so red gets 0.42 + 0.66 * 0.86 = 0.99 and blue 0.50 +
// 0.48 * 0.86 = 0.91. Raising either one makes bright colours clip.
constexpr glm::vec3 kSunColor{0.66f, 0.60f, 0.48f};
constexpr glm::vec3 kSkyAmbient{0.42f, 0.44f, 0.50f};
constexpr glm::vec3 kGroundAmbient{0.30f, 0.27f, 0.24f};
// The fog grows with the square of the distance: at 100 units it hides 1 - exp(-0.55 * 0.55),
// about 26 percent, and at 400, half of kSeaSize, over 99 percent.
constexpr float kFogDensity = 0.0055f;
constexpr float kSeaLevel = Renderer::kSeaLevel;
// DrawSea counts on this number as well: it finds a cell's six indices by row and column, so the
// grid must be built with the same count.
constexpr int kSeaCells = 64;
constexpr int kFloorCells = 32;
// The shader's shade lies between -0.5 and 0.5, so a facet's colour is scaled by 0.975 to 1.025.
constexpr float kFloorVariation = 0.05f;
constexpr float kSeaSize = 800.0f;
// Serves both as the distance that sets off a move and as the step the sea's centre snaps to.
constexpr float kSeaRecentreDistance = 150.0f;

// Lighting and fog are worked out per vertex: the faces are flat, so a face's light is the same
// all over it, and the fragment stage (what a software rasteriser pays for per pixel) has next to
// nothing left to do.
constexpr const char* kCommonVertex = R"(
uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
uniform float uFogDensity;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
float FogAmount(vec3 world) {
    float d = length(world - uCameraPosition) * uFogDensity;
    return 1.0 - exp(-d * d);
}
vec3 Light(vec3 albedo, vec3 n) {
    // Wrapped light: the side away from the sun falls off softly instead of going flat.
    float sun = max((dot(n, uSunDirection) + 0.25) / 1.25, 0.0);
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    return albedo * (ambient + uSunColor * sun);
}
)";

// Meshes and floors are fogged per facet as well: their facets are small, so the steps do not
// show, and a pixel then costs a single write.
constexpr const char* kFlatFragment = R"(#version 330 core
flat in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

// The sea's facets grow large toward the horizon, so its fog is blended per pixel.
constexpr const char* kFogFragment = R"(#version 330 core
uniform vec3 uFogColor;
flat in vec4 vColor;
in float vFog;
out vec4 fragColor;
void main() {
    fragColor = vec4(mix(vColor.rgb, uFogColor, vFog), vColor.a);
}
)";

constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 iModel;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iEmission;
uniform float uVariation;
uniform vec3 uFogColor;
flat out vec4 vColor;
void main() {
    vec4 world = iModel * vec4(aPosition, 1.0);
    // The cofactors turn normals like the inverse transpose would, without a division.
    mat3 m = mat3(iModel);
    vec3 n = normalize(mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1])) * aNormal);
    // Floors: each facet of the top a shade lighter or darker, a low-poly patchwork.
    float shade = fract(sin(dot(floor(world.xz * 4.0 + 0.5), vec2(12.9898, 78.233))) * 43758.5453) - 0.5;
    vec3 albedo = iColor.rgb * (1.0 + uVariation * shade * step(0.5, n.y));
    vec3 lit = Light(albedo, n) + iEmission.rgb;
    vColor = vec4(mix(lit, uFogColor, FogAmount(world.xyz)), iColor.a);
    gl_Position = uViewProjection * world;
}
)";

// Wave returns the height in x and the slopes along world x and z in y and z, so the three swells
// and their slopes add up in one vector, and the normal follows from the slopes without looking at
// neighbouring vertices. The colour runs from deep at a height of -0.33 or lower to 84 percent of
// crest at the highest, 0.37 * 1.2 + 0.4. Heights changed here must be changed in kSeaSwell too,
// since SeaCellUnderGround uses it to decide what the ground hides.
constexpr const char* kSeaVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform vec2 uCentre;
uniform float uTime;
uniform float uSeaLevel;
flat out vec4 vColor;
out float vFog;
// Three long, low swells: the height and its slope.
vec3 Wave(vec2 p, vec2 direction, float length, float height, float speed) {
    float k = 6.2831853 / length;
    float phase = dot(p, direction) * k + uTime * speed;
    return vec3(height * sin(phase), height * k * cos(phase) * direction);
}
void main() {
    vec2 p = aPosition.xz + uCentre;
    // Their heights add up to Renderer::kSeaSwell.
    vec3 w = Wave(p, vec2(0.857, 0.514), 23.0, 0.16, 1.1) +
             Wave(p, vec2(-0.371, 0.928), 15.0, 0.09, 1.6) +
             Wave(p, vec2(0.789, -0.614), 37.0, 0.12, 0.7);
    vec3 world = vec3(p.x, uSeaLevel + w.x, p.y);
    vec3 n = normalize(vec3(-w.y, 1.0, -w.z));
    vec3 deep = vec3(0.10, 0.42, 0.64);
    vec3 crest = vec3(0.32, 0.70, 0.82);
    vec3 color = mix(deep, crest, clamp(w.x * 1.2 + 0.4, 0.0, 1.0));
    color *= 0.85 + 0.2 * max(dot(n, uSunDirection), 0.0);
    vec3 toEye = normalize(uCameraPosition - world);
    color += vec3(0.9, 0.85, 0.7) * 0.5 * pow(max(dot(reflect(-uSunDirection, n), toEye), 0.0), 24.0);
    // Flat per facet, from the vertex that leads the triangle: a faceted, low-poly sea.
    vColor = vec4(color, 1.0);
    vFog = FogAmount(world);
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// The corners run from -1 to 1, so scaling them by the radius gives the quad, and their length in
// the fragment stage is the distance from the middle in radii. The lift of 0.015 keeps the quad
// off the surface it darkens, together with the polygon offset in DrawShadows.
constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iShadow;  // centre x, z, radius, strength
layout(location = 2) in float iHeight;
out vec2 vCorner;
out float vStrength;
void main() {
    vCorner = aCorner;
    vec3 world = vec3(iShadow.x + aCorner.x * iShadow.z, iHeight + 0.015, iShadow.y + aCorner.y * iShadow.z);
    // Far shadows fade with the ground they lie on.
    vStrength = iShadow.w * (1.0 - FogAmount(world));
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// DrawList::kShadowCentreAlpha and kShadowLeastAlpha: the list leaves out the shadows these
// would hide.
constexpr const char* kShadowFragment = R"(#version 330 core
in vec2 vCorner;
in float vStrength;
out vec4 fragColor;
void main() {
    float a = vStrength * 0.42 * (1.0 - smoothstep(0.35, 1.0, length(vCorner)));
    // The faint rim must not claim the stencil, or a neighbour's darker middle would lose to it.
    if (a < 0.02) discard;
    fragColor = vec4(0.05, 0.04, 0.08, a);
}
)";

// The grading pass: one triangle over the whole window, each pixel looked up in the table once.
constexpr const char* kGradeVertex = R"(
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The scene is fetched by window pixel without filtering, which works only because
// PrepareSceneTarget keeps the target the same size as the window. With a table of 32 steps, 0 is
// looked up at 1/64 and 1 at 63/64. Without that shift, colours near the ends would fall in the
// outer half texels, where clamping flattens them.
constexpr const char* kGradeFragment = R"(#version 330 core
uniform sampler2D uScene;
uniform sampler3D uTable;
uniform float uTableSize;
uniform float uWeight;
out vec4 fragColor;
void main() {
    vec3 color = texelFetch(uScene, ivec2(gl_FragCoord.xy), 0).rgb;
    // Onto the middles of the end texels, so 0 and 1 hit the table's first and last steps.
    vec3 at = color * ((uTableSize - 1.0) / uTableSize) + 0.5 / uTableSize;
    fragColor = vec4(mix(color, texture(uTable, at).rgb, uWeight), 1.0);
}
)";

// Returns 0 on failure, which is never the name of a shader that was made, and puts the driver's
// log, cut to 2047 characters, into `error`.
unsigned Compile(GLenum kind, const std::string& source, std::string& error) {
    const unsigned shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string("shader does not compile: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The vertex stage is put together from the version line, kCommonVertex and the given body, so a
// vertex body must not bring its own #version, while a fragment source must. Returns 0 with the
// reason on failure, having deleted whatever it had made by then.
unsigned Link(const char* vertex, const char* fragment, std::string& error) {
    std::string source = "#version 330 core\n";
    source += kCommonVertex;
    source += vertex;
    const unsigned vs = Compile(GL_VERTEX_SHADER, source, error);
    if (!vs) return 0;
    const unsigned fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    const unsigned program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting attached shaders only marks them: GL keeps them until the program is deleted, so
    // nothing else has to remember their names.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error = std::string("shaders do not link: ") + log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Leaves the new vertex array bound, which the callers need: they go on to add the instance
// attributes to it.
void UploadStatic(Renderer::Buffers& buffers, const std::vector<MeshVertex>& triangles) {
    const IndexedMesh mesh = PrimitiveMeshes::Index(triangles);
    glGenVertexArrays(1, &buffers.vao);
    glBindVertexArray(buffers.vao);
    glGenBuffers(1, &buffers.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, buffers.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &buffers.indices);
    // The index buffer's binding is stored in the bound vertex array, so draws need only bind the
    // array. The GL_ARRAY_BUFFER binding is not stored there; each glVertexAttribPointer call
    // takes note of it instead.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)), mesh.indices.data(),
                 GL_STATIC_DRAW);
    buffers.indexCount = static_cast<int>(mesh.indices.size());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
}

// Points the per-instance attributes at `first` instances into the bound instance buffer
// (OpenGL 3.3 has no base instance, so the transparent part is reached this way).
void PointMeshInstances(std::size_t first) {
    // Needs the shape's vertex array and its instance buffer bound, since the pointers are stored
    // in the one and refer to the other. They stay that way until set again.
    const std::size_t base = first * sizeof(MeshInstance);
    // A mat4 attribute has no pointer call of its own: its columns are set up as four vec4
    // attributes, each 16 bytes further into the instance.
    for (int column = 0; column < 4; ++column) {
        const GLuint location = 2 + column;
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(
            location, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
            reinterpret_cast<void*>(base + offsetof(MeshInstance, model) + sizeof(glm::vec4) * column));
        // A divisor of 1 steps the attribute once per instance rather than once per vertex.
        glVertexAttribDivisor(location, 1);
    }
    glEnableVertexAttribArray(6);
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                          reinterpret_cast<void*>(base + offsetof(MeshInstance, color)));
    glVertexAttribDivisor(6, 1);
    glEnableVertexAttribArray(7);
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                          reinterpret_cast<void*>(base + offsetof(MeshInstance, emission)));
    glVertexAttribDivisor(7, 1);
}

// Orphans the buffer each frame: the driver hands out fresh storage instead of waiting for the
// previous frame's draws to finish with the old one.
void UploadInstances(Renderer::Buffers& buffers, const void* data, std::size_t bytes) {
    // Leaves the instance buffer bound, so PointMeshInstances can follow directly. The buffer
    // keeps its name when its storage is replaced, so pointers already stored in a vertex array
    // still hold.
    glBindBuffer(GL_ARRAY_BUFFER, buffers.instances);
    // Grows to at least double, so a slowly growing scene does not resize every frame: with room
    // for 64 instances, 65 make it 128, while 200 make it exactly 200. It never shrinks.
    if (bytes > buffers.instanceCapacity)
        buffers.instanceCapacity = std::max(bytes, buffers.instanceCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(buffers.instanceCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

// Takes the indices from the bound vertex array, so the one belonging to `buffers` must be bound
// first.
void DrawIndexed(const Renderer::Buffers& buffers, std::size_t instances) {
    glDrawElementsInstanced(GL_TRIANGLES, buffers.indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(instances));
}

// Uniforms belong to a program and keep their values, so each program needs this once a frame,
// before its first draw, and can later be taken up again with glUseProgram alone. Not every
// program uses every uniform, for instance the shadows have no uFogColor; a missing one has
// location -1, which GL ignores.
void SetCommon(unsigned program, const CameraView& camera) {
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "uViewProjection"), 1, GL_FALSE,
                       &camera.viewProjection()[0][0]);
    glUniform3fv(glGetUniformLocation(program, "uCameraPosition"), 1, &camera.position()[0]);
    glUniform3fv(glGetUniformLocation(program, "uFogColor"), 1, &Renderer::kFogColor[0]);
    glUniform1f(glGetUniformLocation(program, "uFogDensity"), kFogDensity);
    glUniform3fv(glGetUniformLocation(program, "uSunDirection"), 1, &kSunDirection[0]);
    glUniform3fv(glGetUniformLocation(program, "uSunColor"), 1, &kSunColor[0]);
    glUniform3fv(glGetUniformLocation(program, "uSkyAmbient"), 1, &kSkyAmbient[0]);
    glUniform3fv(glGetUniformLocation(program, "uGroundAmbient"), 1, &kGroundAmbient[0]);
}

}  // namespace

// When Build fails halfway, the renderer is destroyed here and its destructor frees what had been
// made; the caller gets null and the reason in `error`.
std::unique_ptr<Renderer> Renderer::Create(std::string& error) {
    auto renderer = std::make_unique<Renderer>(Key());
    if (!renderer->Build(error)) return nullptr;
    return renderer;
}

// The programs come first, so a shader that fails stops the build before any buffer is made.
// Returning at any point is fine, because the destructor releases only names that are not 0.
bool Renderer::Build(std::string& error) {
    meshProgram_ = Link(kMeshVertex, kFlatFragment, error);
    if (!meshProgram_) return false;
    seaProgram_ = Link(kSeaVertex, kFogFragment, error);
    if (!seaProgram_) return false;
    shadowProgram_ = Link(kShadowVertex, kShadowFragment, error);
    if (!shadowProgram_) return false;
    gradeProgram_ = Link(kGradeVertex, kGradeFragment, error);
    if (!gradeProgram_) return false;
    // The core profile refuses to draw without a vertex array, even when the shader, like the
    // grading triangle's, reads no attributes.
    glGenVertexArrays(1, &emptyVao_);

    // The shape's enum value is its index into shapes_, here as in DrawMeshes, so the enum must
    // run from 0 without gaps.
    for (std::size_t i = 0; i < DrawList::kShapeCount; ++i) {
        Buffers& buffers = shapes_[i];
        UploadStatic(buffers, PrimitiveMeshes::Build(static_cast<platform::PrimitiveShape>(i)));
        glGenBuffers(1, &buffers.instances);
        glBindBuffer(GL_ARRAY_BUFFER, buffers.instances);
        buffers.instanceCapacity = 64 * sizeof(MeshInstance);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(buffers.instanceCapacity), nullptr,
                     GL_STREAM_DRAW);
        // Set once here because UploadInstances reuses the same buffer name; the blended pass
        // moves these pointers and puts them back.
        PointMeshInstances(0);
    }
    UploadStatic(floor_, PrimitiveMeshes::TiledBox(kFloorCells));
    glGenBuffers(1, &floor_.instances);
    glBindBuffer(GL_ARRAY_BUFFER, floor_.instances);
    floor_.instanceCapacity = 4 * sizeof(MeshInstance);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(floor_.instanceCapacity), nullptr, GL_STREAM_DRAW);
    PointMeshInstances(0);
    // The sea has no instance buffer: it is drawn as a single instance and placed by its uniforms.
    UploadStatic(sea_, PrimitiveMeshes::Grid(kSeaCells, kSeaSize));
    // A copy of the full index list stays in memory, since DrawSea overwrites the GPU's list with
    // the cells that show and picks them anew from this one.
    seaIndices_ = PrimitiveMeshes::Index(PrimitiveMeshes::Grid(kSeaCells, kSeaSize)).indices;

    // In the zigzag order a triangle strip needs: the first three corners make one triangle, the
    // last three the other.
    const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    glGenVertexArrays(1, &shadow_.vao);
    glBindVertexArray(shadow_.vao);
    glGenBuffers(1, &shadow_.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, shadow_.vertices);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(glm::vec2), nullptr);
    glGenBuffers(1, &shadow_.instances);
    glBindBuffer(GL_ARRAY_BUFFER, shadow_.instances);
    shadow_.instanceCapacity = 64 * sizeof(ShadowInstance);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(shadow_.instanceCapacity), nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ShadowInstance),
                          reinterpret_cast<void*>(offsetof(ShadowInstance, shadow)));
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(ShadowInstance),
                          reinterpret_cast<void*>(offsetof(ShadowInstance, height)));
    glVertexAttribDivisor(2, 1);
    shadow_.vertexCount = 4;
    // Unbound so that a later index buffer binding does not end up in the shadows' vertex array.
    glBindVertexArray(0);

    staging_.reserve(1024);
    shadowStaging_.reserve(256);
    // GL keeps an error until it is asked for, so this one check covers all the buffer calls
    // above, though it cannot tell which of them failed.
    const GLenum problem = glGetError();
    if (problem != GL_NO_ERROR) {
        error = "OpenGL error " + std::to_string(problem) + " while preparing the renderer";
        return false;
    }
    return true;
}

Renderer::~Renderer() {
    // A name of 0 means the object was never made: floors have no lookup, the sea has no
    // instances, the shadows have no indices, and a failed Build leaves later ones unset.
    const auto release = [](Buffers& b) {
        if (b.vao) glDeleteVertexArrays(1, &b.vao);
        if (b.vertices) glDeleteBuffers(1, &b.vertices);
        if (b.indices) glDeleteBuffers(1, &b.indices);
        if (b.instances) glDeleteBuffers(1, &b.instances);
    };
    for (Buffers& b : shapes_)
        release(b);
    release(floor_);
    release(sea_);
    release(shadow_);
    if (meshProgram_) glDeleteProgram(meshProgram_);
    if (seaProgram_) glDeleteProgram(seaProgram_);
    if (shadowProgram_) glDeleteProgram(shadowProgram_);
    if (gradeProgram_) glDeleteProgram(gradeProgram_);
    if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
    if (sceneFramebuffer_) glDeleteFramebuffers(1, &sceneFramebuffer_);
    if (sceneColor_) glDeleteTextures(1, &sceneColor_);
    if (sceneDepth_) glDeleteRenderbuffers(1, &sceneDepth_);
    if (lookupTexture_) glDeleteTextures(1, &lookupTexture_);
}

// `shown` is a half-open range of pixel columns that gets clamped to the window: 300 to 2000 in a
// window 1280 wide becomes 300 to 1280. An empty range returns before any GL call. A null or
// invalid table, a weight of 0 or a target that cannot be made all lead to the plain, ungraded
// picture.
void Renderer::Draw(const DrawList& list, const CameraView& camera, glm::ivec2 framebuffer, double seconds,
                    const Grading& grading, Columns shown) {
    shown.begin = std::max(shown.begin, 0);
    shown.end = std::min(shown.end, framebuffer.x);
    if (shown.begin >= shown.end) return;
    // The scissor holds for glClear and the grading triangle as well as for the scene, so the
    // columns outside keep what they had. The viewport stays the full window, so the picture is
    // cut, not squeezed.
    const bool cut = shown.begin > 0 || shown.end < framebuffer.x;
    if (cut) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(shown.begin, 0, shown.end - shown.begin, framebuffer.y);
    }
    // The target is prepared last, so a run without grading never allocates it.
    const bool graded = grading.weight > 0.0f && grading.lookupTable != nullptr &&
                        grading.lookupTable->valid() && PrepareSceneTarget(framebuffer);
    if (!graded) {
        DrawScene(list, camera, framebuffer, seconds);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer_);
        DrawScene(list, camera, framebuffer, seconds);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Must come before ApplyGrading, which reads the table's size from uploadedTable_.
        UploadLookupTable(grading.lookupTable);
        // Above 1 the shader's mix would overshoot the table's colours.
        ApplyGrading(std::min(grading.weight, 1.0f));
    }
    if (cut) glDisable(GL_SCISSOR_TEST);
    // The rest of the picture is filled while the caller lays out and builds its UI.
    glFlush();
}

// Makes the offscreen target match the window and reports whether it can be drawn into. The GL
// objects are made once; a new size only gives them new storage. Either way the window's
// framebuffer is bound again at the end, so a caller that gets false can draw straight away.
bool Renderer::PrepareSceneTarget(glm::ivec2 framebuffer) {
    if (framebuffer.x <= 0 || framebuffer.y <= 0) return false;
    // After a failure sceneSize_ is 0 by 0, which equals no size that gets this far, so the next
    // frame tries again.
    if (sceneFramebuffer_ != 0 && sceneSize_ == framebuffer) return true;
    if (sceneFramebuffer_ == 0) {
        glGenFramebuffers(1, &sceneFramebuffer_);
        glGenTextures(1, &sceneColor_);
        glGenRenderbuffers(1, &sceneDepth_);
    }
    glBindTexture(GL_TEXTURE_2D, sceneColor_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, framebuffer.x, framebuffer.y, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    // The default minifying filter expects mipmaps; without them the texture would count as
    // incomplete and could not be read.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The shadows need the stencil as much as the meshes need the depth.
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, framebuffer.x, framebuffer.y);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // A driver that will not take the target draws the scene ungraded rather than not at all.
    sceneSize_ = complete ? framebuffer : glm::ivec2(0);
    return complete;
}

// Uploads only when the pointer changes. Holding on to the shared pointer keeps the old table
// alive, so a new table cannot turn up at the same address and be taken for it. A table's content
// must therefore not change behind an unchanged pointer.
void Renderer::UploadLookupTable(const std::shared_ptr<const platform::ColorLookupTable>& table) {
    if (table == uploadedTable_) return;
    if (lookupTexture_ == 0) glGenTextures(1, &lookupTexture_);
    glBindTexture(GL_TEXTURE_3D, lookupTexture_);
    // Rows are packed without padding: 17 texels of 3 bytes make 51, where the default alignment
    // of 4 would have GL step 52 and skew the table. The default is put back after the upload.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage3D(GL_TEXTURE_3D, 0, GL_RGB8, table->size, table->size, table->size, 0, GL_RGB,
                 GL_UNSIGNED_BYTE, table->texels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Linear filtering blends between the table's steps in all three directions, so a small table
    // gives no visible bands.
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_3D, 0);
    uploadedTable_ = table;
}

// Covers the bound framebuffer with the scene's colours passed through the table. The tests and
// blending are switched off because each pixel is simply replaced, and the depth left in the
// window is of no concern to it.
void Renderer::ApplyGrading(float weight) {
    glViewport(0, 0, sceneSize_.x, sceneSize_.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    glUseProgram(gradeProgram_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sceneColor_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_3D, lookupTexture_);
    glUniform1i(glGetUniformLocation(gradeProgram_, "uScene"), 0);
    glUniform1i(glGetUniformLocation(gradeProgram_, "uTable"), 1);
    glUniform1f(glGetUniformLocation(gradeProgram_, "uTableSize"), static_cast<float>(uploadedTable_->size));
    glUniform1f(glGetUniformLocation(gradeProgram_, "uWeight"), weight);
    glBindVertexArray(emptyVao_);
    // The vertex numbers 0, 1 and 2 become the clip corners (-1, -1), (3, -1) and (-1, 3): one
    // triangle that reaches past the window, so no diagonal seam runs through the picture.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_3D, 0);
    // Ends with unit 0 active, so later texture calls that do not choose a unit work on the usual
    // one.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(GL_DEPTH_TEST);
}

// Draws into whichever framebuffer is bound. It sets the state it depends on afresh, since grading
// and whoever drew last may have left it otherwise.
void Renderer::DrawScene(const DrawList& list, const CameraView& camera, glm::ivec2 framebuffer,
                         double seconds) {
    glViewport(0, 0, framebuffer.x, framebuffer.y);
    glClearColor(kFogColor.r, kFogColor.g, kFogColor.b, 1.0f);
    glClearStencil(0);
    // glClear obeys the depth mask: with writes off, last frame's depth would survive and hide
    // this frame's scene.
    glDepthMask(GL_TRUE);
    // Where the island fills the view it covers every pixel: no sky to clear, and no sea.
    const bool islandOnly = IslandFillsView(list, camera);
    glClear((islandOnly ? 0 : GL_COLOR_BUFFER_BIT) | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The engine's axes are left-handed: faces that wind counter-clockwise seen from outside in
    // a right-handed frame (see PrimitiveMeshes) wind clockwise on the screen.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);

    SetCommon(meshProgram_, camera);
    // Things before the floors they stand on, so the depth test spares the floors those pixels.
    DrawMeshes(list, camera, false);
    // A software driver shades the vertices on this thread and fills the pixels on its own ones
    // only once the work is handed over: handed over here, the meshes' pixels are filled while
    // this thread goes on with the floors, the sea and the shadows.
    glFlush();
    // Needs the mesh program still in use from SetCommon above, because it sets a uniform and
    // draws without choosing a program itself. The sea changes the program, so it has to come
    // later.
    DrawFloors(list);

    if (!islandOnly) DrawSea(list, camera, seconds);
    DrawShadows(list, camera);

    // Blended shapes come last, over everything they may tint. They are still tested against depth
    // but do not write it, so one does not cut a hole into another drawn after it.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    // The uniforms set at the start of the frame are still in the program, and DrawFloors has put
    // uVariation back to 0.
    glUseProgram(meshProgram_);
    DrawMeshes(list, camera, true);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// Adds to staging_ without clearing it, so that DrawMeshes can pack the opaque and the blended
// instances one behind the other.
void Renderer::AppendVisible(const std::vector<MeshInstance>& instances, const CameraView& camera) {
    for (const MeshInstance& instance : instances) {
        // The unit shapes fit in a sphere of radius sqrt(3) / 2; the longest axis bounds the rest.
        const float scale =
            std::max({glm::length(glm::vec3(instance.model[0])), glm::length(glm::vec3(instance.model[1])),
                      glm::length(glm::vec3(instance.model[2]))});
        // The root is 0.866, rounded up: a shape stretched to 2 by 1 by 1 is tested as a sphere of
        // radius 1.74. That may keep a shape just out of view, but does not drop one in view.
        if (camera.SphereVisible(glm::vec3(instance.model[3]), 0.87f * scale)) staging_.push_back(instance);
    }
}

// Called twice a frame, and the order matters: the opaque call culls both kinds, uploads them and
// notes the counts, and the blended call only draws what the first one left in the buffers.
void Renderer::DrawMeshes(const DrawList& list, const CameraView& camera, bool transparent) {
    for (std::size_t i = 0; i < DrawList::kShapeCount; ++i) {
        const auto shape = static_cast<platform::PrimitiveShape>(i);
        const auto& opaque = list.opaque(shape);
        const auto& blended = list.transparent(shape);
        Buffers& buffers = shapes_[i];
        glBindVertexArray(buffers.vao);
        if (!transparent) {
            // One upload per shape and frame: the opaque instances in view, then the blended ones.
            staging_.clear();
            AppendVisible(opaque, camera);
            opaqueShown_[i] = staging_.size();
            AppendVisible(blended, camera);
            blendedShown_[i] = staging_.size() - opaqueShown_[i];
            // With nothing in view both counts are 0, so the blended call skips this shape too and
            // never touches the old content of its buffer.
            if (staging_.empty()) continue;
            UploadInstances(buffers, staging_.data(), staging_.size() * sizeof(MeshInstance));
            PointMeshInstances(0);
            if (opaqueShown_[i] > 0) DrawIndexed(buffers, opaqueShown_[i]);
        } else if (blendedShown_[i] > 0) {
            glBindBuffer(GL_ARRAY_BUFFER, buffers.instances);
            // With 5 opaque and 3 blended instances in view, the attributes start at instance 5
            // and 3 are drawn; afterwards they point at the start again.
            PointMeshInstances(opaqueShown_[i]);
            DrawIndexed(buffers, blendedShown_[i]);
            PointMeshInstances(0);
        }
    }
}

void Renderer::DrawFloors(const DrawList& list) {
    const auto& floors = list.floors();
    if (floors.empty()) return;
    // Only the floors get the patchwork. The value stays in the shared mesh program, so it is set
    // back to 0 after the draw, or the blended meshes would be mottled too.
    glUniform1f(glGetUniformLocation(meshProgram_, "uVariation"), kFloorVariation);
    glBindVertexArray(floor_.vao);
    // Smallest first: the fields and yards lie on the island's ground and hide part of it.
    floorStaging_.assign(floors.begin(), floors.end());
    // The lengths of the model's x and z axes multiply to the area of the top. The copy is sorted
    // because the list itself is const.
    std::sort(floorStaging_.begin(), floorStaging_.end(), [](const MeshInstance& a, const MeshInstance& b) {
        return glm::length(glm::vec3(a.model[0])) * glm::length(glm::vec3(a.model[2])) <
               glm::length(glm::vec3(b.model[0])) * glm::length(glm::vec3(b.model[2]));
    });
    UploadInstances(floor_, floorStaging_.data(), floorStaging_.size() * sizeof(MeshInstance));
    DrawIndexed(floor_, floors.size());
    glUniform1f(glGetUniformLocation(meshProgram_, "uVariation"), 0.0f);
}

// Returns a pointer into the list, good only as long as the list is unchanged, or null when there
// is no floor with an area above 0. Among equals the first one wins.
const MeshInstance* Renderer::Ground(const DrawList& list) {
    const MeshInstance* ground = nullptr;
    float widest = 0.0f;
    for (const MeshInstance& floor : list.floors()) {
        const float area = glm::length(glm::vec3(floor.model[0])) * glm::length(glm::vec3(floor.model[2]));
        if (area > widest) {
            widest = area;
            ground = &floor;
        }
    }
    return ground;
}

// A false answer only costs time, as the sky and sea are then drawn; a wrong true would leave old
// pixels showing, since the colour is not cleared. Every doubtful case therefore returns false.
bool Renderer::IslandFillsView(const DrawList& list, const CameraView& camera) {
    // The widest floor is the island's ground.
    const MeshInstance* ground = Ground(list);
    if (ground == nullptr) return false;
    // The unit box reaches from -0.5 to 0.5, so this is the middle of its top face in the world.
    const glm::vec3 top = glm::vec3(ground->model * glm::vec4(0.0f, 0.5f, 0.0f, 1.0f));
    if (camera.position().y <= top.y) return false;  // seen from below, the top is culled
    const glm::vec3 across = glm::vec3(ground->model[0]);
    const glm::vec3 along = glm::vec3(ground->model[2]);
    // Where the screen's corners look onto the ground's level must all lie on its top; the
    // screen's outline there is convex, and so is the top, so then the top covers the view.
    for (const glm::vec2 corner : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(-1, 1), glm::vec2(1, 1)}) {
        // A corner that does not meet the ground's level, such as one looking at the sky, means
        // the ground cannot fill the view.
        const auto point = camera.PointOnLevel(corner, top.y);
        if (!point) return false;
        const glm::vec3 offset = *point - top;
        // The offset is measured along each axis without a root or a division: for a ground 40
        // wide, `across` is (40, 0, 0) and the limit 0.5 * 1600 = 800, which an offset of 20,
        // exactly the edge, just meets.
        if (std::abs(glm::dot(offset, across)) > 0.5f * glm::dot(across, across) ||
            std::abs(glm::dot(offset, along)) > 0.5f * glm::dot(along, along)) {
            return false;
        }
    }
    return true;
}

// Tells whether the box of the ground hides a whole cell of the sea from above. The box must stand
// upright, with its top above the sea level and its bottom no higher than the lowest trough;
// otherwise water could show over or beneath it.
bool Renderer::SeaCellUnderGround(const glm::mat4& ground, glm::vec2 min, glm::vec2 max) {
    const glm::vec3 up(ground[1]);
    if (std::abs(up.x) > 1e-4f || std::abs(up.z) > 1e-4f || up.y <= 0.0f) return false;  // tilted
    const glm::vec3 centre(ground[3]);
    // Up to the level will do at the top: a crest that would poke a hair through the ground is
    // better hidden with the rest.
    if (centre.y + 0.5f * up.y <= kSeaLevel || centre.y - 0.5f * up.y > kSeaLevel - kSeaSwell) return false;
    // With the up axis vertical, the plan view is enough, so the corners are tested in x and z
    // alone.
    const glm::vec2 across(ground[0].x, ground[0].z);
    const glm::vec2 along(ground[2].x, ground[2].z);
    // The top is convex, so a cell whose corners lie on it lies on it all.
    for (const glm::vec2 corner : {min, glm::vec2(max.x, min.y), max, glm::vec2(min.x, max.y)}) {
        const glm::vec2 offset = corner - glm::vec2(centre.x, centre.z);
        if (std::abs(glm::dot(offset, across)) > 0.5f * glm::dot(across, across) ||
            std::abs(glm::dot(offset, along)) > 0.5f * glm::dot(along, along)) {
            return false;
        }
    }
    return true;
}

void Renderer::DrawSea(const DrawList& list, const CameraView& camera, double seconds) {
    SetCommon(seaProgram_, camera);
    // The sea stays put under the island and moves along only when the camera has gone far
    // (a voyage), in big steps: moving it shifts the points the waves are sampled at.
    const glm::vec2 camera2(camera.position().x, camera.position().z);
    // A camera at (160, 0) with the sea at the origin is past the distance, and 160 / 150 rounds
    // to 1, so the centre moves to (150, 0). Smaller movements leave it alone, so the waves do not
    // swim along with the camera.
    if (glm::length(camera2 - seaCentre_) > kSeaRecentreDistance) {
        seaCentre_ = glm::round(camera2 / kSeaRecentreDistance) * kSeaRecentreDistance;
    }
    glUniform2fv(glGetUniformLocation(seaProgram_, "uCentre"), 1, &seaCentre_[0]);
    // Wrapped each hour while still a double: a float near 3600 still resolves about a quarter of
    // a millisecond, but a clock left to grow would make the waves move in jerks.
    glUniform1f(glGetUniformLocation(seaProgram_, "uTime"), static_cast<float>(std::fmod(seconds, 3600.0)));
    glUniform1f(glGetUniformLocation(seaProgram_, "uSeaLevel"), kSeaLevel);
    glBindVertexArray(sea_.vao);

    // The cells under the island's ground are hidden behind it (seen from above its top), yet a
    // software rasteriser would still depth-test each of their pixels: they are left out. The
    // list changes only when the sea moves or the island does.
    const MeshInstance* ground = Ground(list);
    // A zero matrix stands for no ground that hides anything, either because there is none or
    // because the camera is not above its top. As part of the remembered state, it also makes the
    // list be rebuilt when the camera crosses that level.
    const glm::mat4 groundModel =
        ground != nullptr && camera.position().y > ground->model[3].y + 0.5f * ground->model[1].y
            ? ground->model
            : glm::mat4(0.0f);
    // The flag forces the first build, when there is no earlier ground or centre to compare with.
    if (!seaShownValid_ || groundModel != seaShownGround_ || seaCentre_ != seaShownCentre_) {
        seaShown_.clear();
        // 6 * 64 * 64 = 24576 indices, two triangles for each cell: only then does a cell's number
        // lead to its own triangles.
        const bool everyCell = seaIndices_.size() == static_cast<std::size_t>(6 * kSeaCells * kSeaCells);
        for (int z = 0; z < kSeaCells; ++z) {
            for (int x = 0; x < kSeaCells; ++x) {
                // The cell's corners come from the same GridLine spacing and size as the mesh,
                // moved by the centre as the shader does, so the test sees the cell where it is
                // drawn.
                const glm::vec2 min =
                    seaCentre_ + kSeaSize * glm::vec2(PrimitiveMeshes::GridLine(x, kSeaCells),
                                                      PrimitiveMeshes::GridLine(z, kSeaCells));
                const glm::vec2 max =
                    seaCentre_ + kSeaSize * glm::vec2(PrimitiveMeshes::GridLine(x + 1, kSeaCells),
                                                      PrimitiveMeshes::GridLine(z + 1, kSeaCells));
                if (groundModel != glm::mat4(0.0f) && everyCell && SeaCellUnderGround(groundModel, min, max))
                    continue;
                // Cells lie row by row: the one at x = 3, z = 2 starts at index 6 * (2 * 64 + 3) =
                // 786.
                const auto first = seaIndices_.begin() + static_cast<std::ptrdiff_t>(6 * (z * kSeaCells + x));
                seaShown_.insert(seaShown_.end(), first, first + 6);
            }
        }
        // Needs the sea's vertex array bound, as it is from above; otherwise this would replace
        // the index buffer of some other mesh.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, sea_.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(seaShown_.size() * sizeof(std::uint32_t)), seaShown_.data(),
                     GL_STATIC_DRAW);
        sea_.indexCount = static_cast<int>(seaShown_.size());
        seaShownGround_ = groundModel;
        seaShownCentre_ = seaCentre_;
        seaShownValid_ = true;
    }
    // The count is 0 when the ground hides every cell.
    if (sea_.indexCount > 0) DrawIndexed(sea_, 1);
}

void Renderer::DrawShadows(const DrawList& list, const CameraView& camera) {
    const auto& shadows = list.shadows();
    if (shadows.empty()) return;
    std::vector<ShadowInstance>& instances = shadowStaging_;
    instances.clear();
    for (const BlobShadow& s : shadows) {
        // The order must match iShadow in the shader: x, z, radius, strength, with the height on
        // its own.
        instances.push_back({glm::vec4(s.position.x, s.position.z, s.radius, s.strength), s.position.y});
    }
    SetCommon(shadowProgram_, camera);
    glBindVertexArray(shadow_.vao);
    UploadInstances(shadow_, instances.data(), instances.size() * sizeof(ShadowInstance));

    // The quads lie flat and are drawn whichever way their strip winds, so culling is off until
    // the end.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls the shadows slightly toward the viewer in depth, so they do not flicker against the
    // ground at a distance, where the small lift is lost in the depth buffer's precision.
    glPolygonOffset(-1.0f, -1.0f);
    glEnable(GL_STENCIL_TEST);
    // A pixel passes only while its stencil is not 1 and is then marked 1, so overlapping shadows
    // darken it once instead of adding up; the first one drawn wins. This relies on DrawScene
    // clearing the stencil to 0 each frame.
    glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
    // Only a fragment that also passes the depth test marks its pixel, so a shadow hidden behind
    // something does not block a visible one.
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, shadow_.vertexCount, static_cast<GLsizei>(instances.size()));
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
}

// Returns tightly packed RGB rows, top row first. It reads the back buffer, so it must be called
// with the window's framebuffer bound and before the buffers are swapped, after which the content
// is undefined.
std::vector<std::uint8_t> Renderer::ReadPixels(glm::ivec2 framebuffer) {
    const std::size_t row = static_cast<std::size_t>(framebuffer.x) * 3;
    std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(framebuffer.y));
    glReadBuffer(GL_BACK);
    // Without this, rows would be padded to multiples of 4 bytes: a width of 5 takes 15 bytes but
    // would be written as 16, past the end of the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, framebuffer.x, framebuffer.y, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<std::uint8_t> topDown(bottomUp.size());
    // GL delivers the bottom row first, so with a height of 4 row 0 is taken from row 3.
    for (int y = 0; y < framebuffer.y; ++y) {
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(row * (framebuffer.y - 1 - y)), row,
                    topDown.begin() + static_cast<std::ptrdiff_t>(row * y));
    }
    return topDown;
}

}  // namespace app
