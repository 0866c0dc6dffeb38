/*
 * Applies a list of render state assignments to GL and can put the previous state back. apply()
 * reads the present value of each state just before changing it and keeps it in the saved list;
 * restore() replays that list backwards and empties it. Both go through set(), which differs
 * between the two directions only for the blend function. Calls must be paired, since another
 * apply() discards what the earlier one saved.
 */
#include "fx/RenderStates.h"

#include <GL/glew.h>

namespace fx {

namespace {

void setEnabled(GLenum cap, GLint on) {
    if (on) {
        glEnable(cap);
    } else {
        glDisable(cap);
    }
}

// Reads the state back from GL in the same layout that set() takes, so a result can be handed to
// set() unchanged. The two switches must agree on which entries of values or floats each kind
// uses.
RenderStateAssignment current(RenderStateKind kind) {
    RenderStateAssignment s;
    s.kind = kind;
    switch (kind) {
        case RenderStateKind::DepthTestEnable: s.values[0] = glIsEnabled(GL_DEPTH_TEST); break;
        case RenderStateKind::DepthFunc: glGetIntegerv(GL_DEPTH_FUNC, s.values); break;
        case RenderStateKind::DepthMask: {
            // The query writes GLboolean, which is smaller than GLint, so it goes through a local
            // and is then widened.
            GLboolean mask = GL_TRUE;
            glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
            s.values[0] = mask;
            break;
        }
        case RenderStateKind::BlendEnable: s.values[0] = glIsEnabled(GL_BLEND); break;
        case RenderStateKind::BlendFunc:
            // All four factors are read, because code outside the effect may have set colour and
            // alpha separately.
            glGetIntegerv(GL_BLEND_SRC_RGB, &s.values[0]);
            glGetIntegerv(GL_BLEND_DST_RGB, &s.values[1]);
            glGetIntegerv(GL_BLEND_SRC_ALPHA, &s.values[2]);
            glGetIntegerv(GL_BLEND_DST_ALPHA, &s.values[3]);
            break;
        case RenderStateKind::BlendEquation: glGetIntegerv(GL_BLEND_EQUATION_RGB, s.values); break;
        case RenderStateKind::CullFaceEnable: s.values[0] = glIsEnabled(GL_CULL_FACE); break;
        case RenderStateKind::CullFace: glGetIntegerv(GL_CULL_FACE_MODE, s.values); break;
        case RenderStateKind::FrontFace: glGetIntegerv(GL_FRONT_FACE, s.values); break;
        case RenderStateKind::ColorMask: {
            GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
            glGetBooleanv(GL_COLOR_WRITEMASK, mask);
            for (int i = 0; i < 4; ++i) s.values[i] = mask[i];
            break;
        }
        case RenderStateKind::PolygonOffsetFillEnable:
            s.values[0] = glIsEnabled(GL_POLYGON_OFFSET_FILL);
            break;
        case RenderStateKind::ClipPlane0Enable: s.values[0] = glIsEnabled(GL_CLIP_DISTANCE0); break;
        case RenderStateKind::PolygonOffset:
            glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &s.floats[0]);
            glGetFloatv(GL_POLYGON_OFFSET_UNITS, &s.floats[1]);
            break;
        case RenderStateKind::PolygonMode: {
            GLint modes[2] = {GL_FILL, GL_FILL};  // front and back; the program always sets both
            // GL may write two values for this query, so it needs room for both even though one is
            // kept.
            glGetIntegerv(GL_POLYGON_MODE, modes);
            s.values[0] = modes[0];
            break;
        }
    }
    return s;
}

void set(const RenderStateAssignment& s, bool restoring) {
    const GLint* v = s.values;
    switch (s.kind) {
        case RenderStateKind::DepthTestEnable: setEnabled(GL_DEPTH_TEST, v[0]); break;
        case RenderStateKind::DepthFunc: glDepthFunc(static_cast<GLenum>(v[0])); break;
        case RenderStateKind::DepthMask: glDepthMask(v[0] ? GL_TRUE : GL_FALSE); break;
        case RenderStateKind::BlendEnable: setEnabled(GL_BLEND, v[0]); break;
        case RenderStateKind::BlendFunc:
            // An effect's assignment carries two factors, used for colour and alpha alike. A saved
            // state has four: if alpha was blended with GL_ONE, GL_ZERO before, glBlendFunc would
            // overwrite that with the colour factors.
            if (restoring) {
                glBlendFuncSeparate(static_cast<GLenum>(v[0]), static_cast<GLenum>(v[1]),
                                    static_cast<GLenum>(v[2]), static_cast<GLenum>(v[3]));
            } else {
                glBlendFunc(static_cast<GLenum>(v[0]), static_cast<GLenum>(v[1]));
            }
            break;
        case RenderStateKind::BlendEquation: glBlendEquation(static_cast<GLenum>(v[0])); break;
        case RenderStateKind::CullFaceEnable: setEnabled(GL_CULL_FACE, v[0]); break;
        case RenderStateKind::CullFace: glCullFace(static_cast<GLenum>(v[0])); break;
        case RenderStateKind::FrontFace: glFrontFace(static_cast<GLenum>(v[0])); break;
        case RenderStateKind::ColorMask:
            glColorMask(v[0] ? GL_TRUE : GL_FALSE, v[1] ? GL_TRUE : GL_FALSE,
                        v[2] ? GL_TRUE : GL_FALSE, v[3] ? GL_TRUE : GL_FALSE);
            break;
        case RenderStateKind::PolygonOffsetFillEnable: setEnabled(GL_POLYGON_OFFSET_FILL, v[0]); break;
        case RenderStateKind::ClipPlane0Enable: setEnabled(GL_CLIP_DISTANCE0, v[0]); break;
        case RenderStateKind::PolygonOffset: glPolygonOffset(s.floats[0], s.floats[1]); break;
        case RenderStateKind::PolygonMode: glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(v[0])); break;
    }
}

}  // namespace

void SavedRenderStates::apply(const std::vector<RenderStateAssignment>& states) {
    saved.clear();
    for (const RenderStateAssignment& state : states) {
        // Saved before the change, once per assignment, even if a kind appears twice in the list.
        saved.push_back(current(state.kind));
        set(state, false);
    }
}

void SavedRenderStates::restore() {
    // Backwards, so that the oldest value of a repeated kind is set last. If the depth function
    // was GL_LESS and the list sets GL_LEQUAL and then GL_EQUAL, the saved values are GL_LESS and
    // GL_LEQUAL; going backwards ends on GL_LESS, going forwards would leave GL_LEQUAL.
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) set(*it, true);
    // With the list empty, a second restore() does nothing.
    saved.clear();
}

}  // namespace fx
