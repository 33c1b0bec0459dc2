#include "desktop/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "desktop/gl.h"
#include "engine/render_components.h"
#include "platform/render_material.h"
#include "platform/scene_object.h"
#include "platform/services.h"
#include "platform/vehicle_controller.h"

namespace desktop {
namespace {

enum Shape { Box, Plane, Sphere, Cylinder, Wheel, Capsule, Disc };

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uMvp;
uniform mat4 uModel;
out vec3 vNormal;
out vec3 vWorld;
void main() {
    vWorld = (uModel * vec4(aPos, 1.0)).xyz;
    vNormal = mat3(uModel) * aNormal;
    gl_Position = uMvp * vec4(aPos, 1.0);
})";

const char* kFragment = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
uniform vec4 uColor;
uniform vec3 uLight;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform float uFog;
uniform vec3 uEye;
out vec4 frag;
void main() {
    vec3 n = normalize(vNormal);
    float d = max(dot(n, -normalize(uLight)), 0.0);
    vec3 c = uColor.rgb * (uAmbient + d * vec3(1.0));
    float f = uFog > 0.0 ? clamp(length(vWorld - uEye) / uFog, 0.0, 1.0) : 0.0;
    frag = vec4(mix(c, uFogColor, f * f), uColor.a);
})";

void push(std::vector<float>& v, Vector3 p, Vector3 n) {
    v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
}

std::vector<float> boxMesh() {
    std::vector<float> v;
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3& n : normals) {
        Vector3 u = std::fabs(n.y) > 0.5f ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
        Vector3 w = Vector3::cross(n, u);
        Vector3 c = n * 0.5f;
        Vector3 a = c - u * 0.5f - w * 0.5f, b = c + u * 0.5f - w * 0.5f, d = c + u * 0.5f + w * 0.5f,
                e = c - u * 0.5f + w * 0.5f;
        for (Vector3 p : {a, b, d, a, d, e}) push(v, p, n);
    }
    return v;
}

std::vector<float> planeMesh() {
    std::vector<float> v;
    Vector3 n{0, 1, 0};
    for (Vector3 p : {Vector3{-0.5f, 0, -0.5f}, Vector3{0.5f, 0, 0.5f}, Vector3{0.5f, 0, -0.5f},
                      Vector3{-0.5f, 0, -0.5f}, Vector3{-0.5f, 0, 0.5f}, Vector3{0.5f, 0, 0.5f}})
        push(v, p, n);
    return v;
}

std::vector<float> sphereMesh(float stretch = 1.0f) {
    std::vector<float> v;
    const int rings = 12, segs = 18;
    auto at = [&](int r, int s) {
        float th = static_cast<float>(M_PI) * r / rings, ph = 2 * static_cast<float>(M_PI) * s / segs;
        Vector3 n{std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
        return std::pair{Vector3{n.x * 0.5f, n.y * 0.5f * stretch, n.z * 0.5f}, n};
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segs; ++s) {
            auto a = at(r, s), b = at(r + 1, s), c = at(r + 1, s + 1), d = at(r, s + 1);
            for (auto& p : {a, b, c, a, c, d}) push(v, p.first, p.second);
        }
    return v;
}

// A cylinder along y (height 1, diameter 1); `sideways` turns it along x for wheels.
std::vector<float> cylinderMesh(bool sideways) {
    std::vector<float> v;
    const int segs = 20;
    auto tf = [&](Vector3 p) { return sideways ? Vector3{p.y, p.x, p.z} : p; };
    for (int s = 0; s < segs; ++s) {
        float a0 = 2 * static_cast<float>(M_PI) * s / segs, a1 = 2 * static_cast<float>(M_PI) * (s + 1) / segs;
        Vector3 p0{0.5f * std::cos(a0), 0, 0.5f * std::sin(a0)}, p1{0.5f * std::cos(a1), 0, 0.5f * std::sin(a1)};
        Vector3 up{0, 0.5f, 0};
        Vector3 n0{std::cos(a0), 0, std::sin(a0)}, n1{std::cos(a1), 0, std::sin(a1)};
        push(v, tf(p0 - up), tf(n0)), push(v, tf(p1 - up), tf(n1)), push(v, tf(p1 + up), tf(n1));
        push(v, tf(p0 - up), tf(n0)), push(v, tf(p1 + up), tf(n1)), push(v, tf(p0 + up), tf(n0));
        push(v, tf(up), tf({0, 1, 0})), push(v, tf(p1 + up), tf({0, 1, 0})), push(v, tf(p0 + up), tf({0, 1, 0}));
        push(v, tf(-up), tf({0, -1, 0})), push(v, tf(p0 - up), tf({0, -1, 0})), push(v, tf(p1 - up), tf({0, -1, 0}));
    }
    return v;
}

std::vector<float> discMesh() {
    std::vector<float> v;
    const int segs = 20;
    for (int s = 0; s < segs; ++s) {
        float a0 = 2 * static_cast<float>(M_PI) * s / segs, a1 = 2 * static_cast<float>(M_PI) * (s + 1) / segs;
        push(v, {0, 0, 0}, {0, 1, 0});
        push(v, {0.5f * std::cos(a1), 0, 0.5f * std::sin(a1)}, {0, 1, 0});
        push(v, {0.5f * std::cos(a0), 0, 0.5f * std::sin(a0)}, {0, 1, 0});
    }
    return v;
}

unsigned compile(unsigned kind, const char* src) {
    unsigned s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    int ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "throttle: shader: %s\n", log);
    }
    return s;
}

int shapeOf(engine::MeshPrimitive m) {
    switch (m) {
        case engine::MeshPrimitive::Box: return Box;
        case engine::MeshPrimitive::Cylinder: return Cylinder;
        case engine::MeshPrimitive::Sphere: return Sphere;
        case engine::MeshPrimitive::Plane: return Plane;
        case engine::MeshPrimitive::Wheel: return Wheel;
        case engine::MeshPrimitive::Capsule: return Capsule;
    }
    return Box;
}
}  // namespace

Mat4 worldMatrix(const SceneObject& o) {
    Mat4 local = Mat4::translate(o.localPosition()) * Mat4::rotate(o.localRotation()) * Mat4::scale(o.localScale());
    return o.parent() ? worldMatrix(*o.parent()) * local : local;
}

void SceneRenderer::upload(Mesh& m, const std::vector<float>& vertices) {
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<long>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    m.count = static_cast<int>(vertices.size() / 6);
    glBindVertexArray(0);
}

bool SceneRenderer::init() {
    program_ = glCreateProgram();
    unsigned vs = compile(GL_VERTEX_SHADER, kVertex), fs = compile(GL_FRAGMENT_SHADER, kFragment);
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    int ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) return false;
    uMvp_ = glGetUniformLocation(program_, "uMvp");
    uModel_ = glGetUniformLocation(program_, "uModel");
    uColor_ = glGetUniformLocation(program_, "uColor");
    uLight_ = glGetUniformLocation(program_, "uLight");
    uAmbient_ = glGetUniformLocation(program_, "uAmbient");
    uFogColor_ = glGetUniformLocation(program_, "uFogColor");
    uFog_ = glGetUniformLocation(program_, "uFog");
    uEye_ = glGetUniformLocation(program_, "uEye");
    upload(meshes_[Box], boxMesh());
    upload(meshes_[Plane], planeMesh());
    upload(meshes_[Sphere], sphereMesh());
    upload(meshes_[Cylinder], cylinderMesh(false));
    upload(meshes_[Wheel], cylinderMesh(true));
    upload(meshes_[Capsule], sphereMesh(1.0f));
    upload(meshes_[Disc], discMesh());
    return true;
}

void SceneRenderer::shutdown() {
    for (Mesh& m : meshes_) {
        glDeleteBuffers(1, &m.vbo);
        glDeleteVertexArrays(1, &m.vao);
    }
    glDeleteProgram(program_);
}

bool SceneRenderer::draw(const Scene& scene, int width, int height) {
    std::vector<Component*> all;
    scene.allComponents(all, false);
    engine::Camera* cam = engine::Camera::drawn(scene);
    Vector3 lightDir{0.4f, -1.0f, 0.3f};
    Color ambient{0.35f, 0.38f, 0.45f, 1};
    for (Component* c : all)
        if (auto* light = dynamic_cast<engine::Light*>(c); light && light->enabled()) {
            ambient = light->ambient;
            lightDir = light->gameObject().forward();
        }
    Color sky = cam ? cam->clearColor : Color{0.1f, 0.1f, 0.12f, 1};
    glViewport(0, 0, width, height);
    glClearColor(sky.r, sky.g, sky.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawn_ = 0;
    camera_ = cam ? &cam->gameObject() : nullptr;
    if (!cam) return false;
    // The world is left-handed with +z forward; the view looks down -z.
    Mat4 flip = Mat4::scale({1, 1, -1});
    Mat4 view = flip * Mat4::rotate(camera_->rotation().inverse()) * Mat4::translate(-camera_->position());
    viewProj_ = Mat4::perspective(cam->fieldOfView, height > 0 ? static_cast<float>(width) / height : 1.0f,
                                  cam->near, cam->far) *
                view;

    glEnable(GL_DEPTH_TEST);
    // No face culling: the flip to a right-handed view reverses the winding, and the primitives are cheap.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform3f(uLight_, lightDir.x, lightDir.y, lightDir.z);
    glUniform3f(uAmbient_, ambient.r, ambient.g, ambient.b);
    glUniform3f(uFogColor_, cam->fogColor.r, cam->fogColor.g, cam->fogColor.b);
    glUniform1f(uFog_, cam->fogDistance);
    Vector3 eye = camera_->position();
    glUniform3f(uEye_, eye.x, eye.y, eye.z);

    auto drawMesh = [&](int shape, const Mat4& model, Color color) {
        Mat4 mvp = viewProj_ * model;
        glUniformMatrix4fv(uMvp_, 1, GL_FALSE, mvp.m);
        glUniformMatrix4fv(uModel_, 1, GL_FALSE, model.m);
        glUniform4f(uColor_, color.r, color.g, color.b, color.a);
        glBindVertexArray(meshes_[shape].vao);
        glDrawArrays(GL_TRIANGLES, 0, meshes_[shape].count);
        ++drawn_;
    };
    for (Component* c : all) {
        if (!c->enabled()) continue;
        if (auto* mr = dynamic_cast<engine::MeshRenderer*>(c)) {
            drawMesh(shapeOf(mr->mesh), worldMatrix(c->gameObject()), mr->drawColor());
        } else if (dynamic_cast<VehicleController*>(c)) {
            // A soft blob shadow keeps the car grounded without a shadow pass:
            // a little wider than a car, turned with its heading, and fainter
            // the higher the car flies off a ramp.
            Vector3 p = c->gameObject().position();
            Vector3 ahead = c->gameObject().rotation() * Vector3::forward();
            ahead.y = 0;  // a car on its nose still casts its shadow along the ground
            Quaternion heading = Quaternion::lookRotation(ahead.length() > 1e-3f ? ahead : Vector3::forward());
            float fade = std::clamp(1.0f - p.y / 8.0f, 0.0f, 1.0f);
            glDepthMask(GL_FALSE);
            drawMesh(Disc, Mat4::translate({p.x, 0.03f, p.z}) * Mat4::rotate(heading) * Mat4::scale({2.4f, 1, 4.8f}),
                     {0, 0, 0, 0.35f * fade});
            glDepthMask(GL_TRUE);
        }
    }
    glBindVertexArray(0);
    glDisable(GL_DEPTH_TEST);
    return true;
}

}  // namespace desktop
