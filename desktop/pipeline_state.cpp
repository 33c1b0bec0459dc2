/*
 * Turns a wanted pass state into GL calls by comparing it, group by group, with a copy of what was
 * last set. While that copy is marked unknown, at the start or after `forget()`, `apply` issues
 * every group and only then marks it known. The single setters write to the same copy, so a change
 * made inside a pass is seen and undone by the next `apply` that wants otherwise.
 */
#include "desktop/pipeline_state.h"

#include "desktop/gl.h"

namespace desktop {

void GlStateCache::apply(const PassState& s) {
    const bool all = !known_;
    if (all || s.framebuffer != now_.framebuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
        ++calls_;
    }
    if (all || s.viewportWidth != now_.viewportWidth || s.viewportHeight != now_.viewportHeight) {
        glViewport(0, 0, s.viewportWidth, s.viewportHeight);
        ++calls_;
    }
    if (all || s.program != now_.program) {
        glUseProgram(s.program);
        ++calls_;
    }
    if (all || s.depth != now_.depth) {
        if (s.depth == DepthTest::Off) {
            glDisable(GL_DEPTH_TEST);
        } else {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(s.depth == DepthTest::Less ? GL_LESS : GL_LEQUAL);
        }
        // Counts once per group: going from Off to Less makes two GL calls but adds one.
        ++calls_;
    }
    if (all || s.depthWrite != now_.depthWrite) {
        glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
        ++calls_;
    }
    if (all || s.blend != now_.blend) {
        if (s.blend == Blend::Off) {
            glDisable(GL_BLEND);
        } else {
            glEnable(GL_BLEND);
            if (s.blend == Blend::Alpha)
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            else
                glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        }
        ++calls_;
    }
    if (all || s.cull != now_.cull) {
        s.cull == Cull::None ? glDisable(GL_CULL_FACE) : glEnable(GL_CULL_FACE);
        if (all) glCullFace(GL_BACK);
        ++calls_;
    }
    if (all || s.frontClockwise != now_.frontClockwise) {
        glFrontFace(s.frontClockwise ? GL_CW : GL_CCW);
        ++calls_;
    }
    if (all || s.multisample != now_.multisample) {
        s.multisample ? glEnable(GL_MULTISAMPLE) : glDisable(GL_MULTISAMPLE);
        ++calls_;
    }
    if (all || s.offsetFactor != now_.offsetFactor || s.offsetUnits != now_.offsetUnits) {
        // Both zero means no offset; a factor of 0 with units of 4 still enables it.
        if (s.offsetFactor == 0 && s.offsetUnits == 0) {
            glDisable(GL_POLYGON_OFFSET_FILL);
        } else {
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(s.offsetFactor, s.offsetUnits);
        }
        ++calls_;
    }
    if (all) {
        // Never part of a pass: set once, after anyone else may have changed them.
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_FRAMEBUFFER_SRGB);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // No real array is expected to match this value, so the next `bindVertexArray` reaches GL,
        // even for 0 or for one bound just before this apply.
        vao_ = ~0u;
    }
    now_ = s;
    known_ = true;
}

void GlStateCache::setCull(Cull c) {
    if (known_ && c == now_.cull) return;
    c == Cull::None ? glDisable(GL_CULL_FACE) : glEnable(GL_CULL_FACE);
    // `known_` stays as it was: one known field says nothing of the others, so a pending full
    // `apply` still happens.
    now_.cull = c;
    ++calls_;
}

void GlStateCache::useProgram(unsigned program) {
    if (known_ && program == now_.program) return;
    glUseProgram(program);
    now_.program = program;
    ++calls_;
}

void GlStateCache::bindVertexArray(unsigned vao) {
    // The array is not in PassState, so a binding outlasts an `apply` made while the state is
    // known.
    if (known_ && vao == vao_) return;
    glBindVertexArray(vao);
    vao_ = vao;
    ++calls_;
}

}  // namespace desktop
