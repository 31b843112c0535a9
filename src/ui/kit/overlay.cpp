/*
 * Draws full-screen layers over a finished scene: two GPU passes that rework the pixels already
 * painted beneath them, and a layer of random grey static painted with QPainter alone.
 * GlPass::paint copies the covered part of the frame buffer into a texture, then draws a quad over
 * the same pixels with the shader, uniforms and filter choice its subclass supplies. Programs and
 * the texture are kept per OpenGL context and shared by the passes painted there. Without a usable
 * OpenGL painter or a linked program, control goes to paint_without_gl instead.
 */
#include "ui/kit/overlay.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QPaintEngine>
#include <QPainter>
#include <cmath>
#include <map>
#include <memory>

#include "ui/shell/frame_ticker.h"
#include "ui/shell/screen.h"

namespace vesko {

namespace {

// The quad's corners serve as both position and texture coordinate: -1 becomes 0 and 1 becomes 1,
// so v_uv (0, 0) is the bottom left of the copied area.
const char* VERTEX = R"(
attribute highp vec2 a_pos;
varying highp vec2 v_uv;
void main() {
    v_uv = a_pos * 0.5 + 0.5;
    gl_Position = vec4(a_pos, 0.0, 1.0);
}
)";

// GL resources live per context, not per item: screens come and go, the
// context stays, and nothing is left behind when an item goes.
struct GlResources {
    // Keyed by kind(), so two passes returning the same number would run whichever shader was
    // compiled first.
    std::map<int, std::unique_ptr<QOpenGLShaderProgram>> programs;
    GLuint texture = 0;
    // Size the texture storage was last allocated for; it changes only together with glTexImage2D.
    QSize size;
};

// The returned reference stays good while other contexts are added, since std::map does not move
// its elements. The entry goes with its context, so a later context at the same address starts
// with empty resources.
GlResources& resources_of(QOpenGLContext* ctx) {
    static std::map<QOpenGLContext*, GlResources> all;
    auto [it, fresh] = all.try_emplace(ctx);
    if (fresh)
        QObject::connect(ctx, &QOpenGLContext::aboutToBeDestroyed, [ctx] {
            auto found = all.find(ctx);
            if (found == all.end()) return;
            // glDeleteTextures acts on the current context, so it is called only when that is ctx;
            // under another one the same number could name a different texture.
            if (QOpenGLContext::currentContext() == ctx && found->second.texture)
                ctx->functions()->glDeleteTextures(1, &found->second.texture);
            all.erase(found);
        });
    return it->second;
}

}  // namespace

float sine_hash(float x, float y) {
    const float v = std::sin(x * 12.9898f + y * 78.233f) * 43758.5453f;
    // Subtracting the floor also brings negative values into range: -0.25 gives 0.75.
    return v - std::floor(v);
}

Overlay::Overlay(QGraphicsItem* parent) : QGraphicsObject(parent) {
    // Clicks and hovering pass through to the items below, although the overlay covers them all.
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

QRectF Overlay::boundingRect() const {
    return QRectF(0, 0, Screen::W, Screen::H);
}

void GlPass::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    // Cleared first, so that every early return below leaves ran_gl() false.
    _ran_gl = false;
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    if (!ctx || !painter->paintEngine() || painter->paintEngine()->type() != QPaintEngine::OpenGL2) {
        paint_without_gl(painter);
        return;
    }
    // The frame buffer is in device pixels; deviceTransform maps to them.
    const qreal dpr = painter->device()->devicePixelRatioF();
    const QSize fbo(qRound(painter->device()->width() * dpr), qRound(painter->device()->height() * dpr));
    // toAlignedRect rounds outward to whole pixels, and the intersection drops what lies off the
    // frame, where a copy would read undefined pixels.
    const QRect r = painter->deviceTransform().mapRect(boundingRect()).toAlignedRect() & QRect(QPoint(), fbo);
    if (r.isEmpty()) return;

    // Flushes what QPainter has queued, so the copy below sees it; each exit after this line needs
    // a matching endNativePainting().
    painter->beginNativePainting();
    QOpenGLFunctions* f = ctx->functions();
    GlResources& res = resources_of(ctx);
    auto& program = res.programs[kind()];
    if (!program) {
        program = std::make_unique<QOpenGLShaderProgram>();
        program->addShaderFromSourceCode(QOpenGLShader::Vertex, VERTEX);
        program->addShaderFromSourceCode(QOpenGLShader::Fragment, fragment_source());
        program->bindAttributeLocation("a_pos", 0);
        program->link();
    }
    // A program that failed stays in the map, so it is not compiled again on each paint. Native
    // painting ends first because the fallback draws with QPainter.
    if (!program->isLinked()) {
        painter->endNativePainting();
        paint_without_gl(painter);
        return;
    }
    if (!res.texture) f->glGenTextures(1, &res.texture);
    f->glActiveTexture(GL_TEXTURE0);
    f->glBindTexture(GL_TEXTURE_2D, res.texture);
    // Storage is allocated anew only when the covered size changes; otherwise the copy overwrites
    // the old pixels in place.
    if (res.size != r.size()) {
        f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, r.width(), r.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                        nullptr);
        res.size = r.size();
    }
    // GL rows count from the bottom of the frame.
    const int gl_y = fbo.height() - (r.y() + r.height());
    f->glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, r.x(), gl_y, r.width(), r.height());
    // The smaller levels are rebuilt on each paint because the copy fills level 0 only. Both
    // branches set the filters, as they are stored in the texture the passes share.
    if (mipmaps()) {
        f->glGenerateMipmap(GL_TEXTURE_2D);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The quad must replace each pixel of the area, so no test or blending left on by QPainter may
    // affect it.
    f->glDisable(GL_BLEND);
    f->glDisable(GL_SCISSOR_TEST);
    f->glDisable(GL_DEPTH_TEST);
    f->glDisable(GL_STENCIL_TEST);
    f->glViewport(r.x(), gl_y, r.width(), r.height());
    // With no buffer bound, the attribute pointer set below is read as an address in client
    // memory, which is where quad lives.
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);

    program->bind();
    program->setUniformValue("tex", 0);
    set_uniforms(*program, r.size());
    static const GLfloat quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    program->enableAttributeArray(0);
    program->setAttributeArray(0, GL_FLOAT, quad, 2);
    f->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    program->disableAttributeArray(0);
    program->release();
    f->glBindTexture(GL_TEXTURE_2D, 0);
    f->glViewport(0, 0, fbo.width(), fbo.height());
    painter->endNativePainting();
    _ran_gl = true;
}

// Curvature pushes sampling outward with the squared distance from the centre: at curv 1 the
// corner (1, 1) is scaled by 1.06 and lands at 1.03, outside the copy, so it turns black. Scan
// lines and grain use the unbent coordinate and stay straight.
const char* CrtOverlay::fragment_source() const {
    return R"(
uniform sampler2D tex;
uniform highp vec2 size;
uniform highp float curv;
uniform highp float scan;
uniform highp float time;
varying highp vec2 v_uv;
highp float hash(highp vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }
void main() {
    highp vec2 u = v_uv;
    if (curv > 0.0) {
        highp vec2 p = u * 2.0 - 1.0;
        p *= 1.0 + curv * 0.03 * dot(p, p);
        u = (p + 1.0) * 0.5;
        if (u.x < 0.0 || u.y < 0.0 || u.x > 1.0 || u.y > 1.0) {
            gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0);
            return;
        }
    }
    highp vec3 c = texture2D(tex, (floor(u * size) + 0.5) / size).rgb;
    highp vec2 top_down = vec2(v_uv.x, 1.0 - v_uv.y);
    if (fract(top_down.y * 540.0) >= 0.5) c *= 1.0 - scan;
    highp float n = hash(floor(top_down * vec2(1920.0, 1080.0)) + time);
    c += (n - 0.5) * 0.03;
    gl_FragColor = vec4(c, 1.0);
}
)";
}

void CrtOverlay::set_uniforms(QOpenGLShaderProgram& program, QSize pixels) const {
    program.setUniformValue("size", QVector2D(pixels.width(), pixels.height()));
    program.setUniformValue("curv", GLfloat(curvature));
    program.setUniformValue("scan", GLfloat(scan));
    program.setUniformValue("time", GLfloat(FrameTicker::instance().seconds()));
}

void CrtOverlay::paint_without_gl(QPainter* painter) {
    // A strength of 0.2 gives the shade an alpha of 51.
    if (scan <= 0) return;
    // Lower half of each of 540 bands, darkened by the scan strength.
    const QColor shade(0, 0, 0, qRound(scan * 255));
    const double band = Screen::H / 540.0;
    for (int i = 0; i < 540; ++i)
        painter->fillRect(QRectF(0, i * band + band / 2, Screen::W, band / 2), shade);
}

// The third argument of texture2D biases the mipmap level, which blurs. At the centre k is 0, for
// a bias of 1 and brightness 0.8; in the corners, 0.707 away, k is 1, for a bias of 3.5 and
// brightness 0.08.
const char* EyesOverlay::fragment_source() const {
    return R"(
uniform sampler2D tex;
varying highp vec2 v_uv;
void main() {
    highp float d = length(v_uv - vec2(0.5));
    highp float k = smoothstep(0.12, 0.7, d);
    highp vec3 c = texture2D(tex, v_uv, 1.0 + 2.5 * k).rgb;
    gl_FragColor = vec4(c * (1.0 - 0.9 * k) * 0.8, 1.0);
}
)";
}

void EyesOverlay::set_uniforms(QOpenGLShaderProgram&, QSize) const {}

QImage EarsOverlay::noise(qint64 tick) {
    QImage img(480, 270, QImage::Format_ARGB32);
    const int alpha = qRound(0.16 * 255);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // The mask keeps the grey within one byte. The same tick yields the same picture.
            const int g = int(sine_hash(float(x + tick), float(y + tick)) * 256) & 255;
            line[x] = qRgba(g, g, g, alpha);
        }
    }
    return img;
}

void EarsOverlay::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    const auto tick = static_cast<qint64>(FrameTicker::instance().seconds() * 24);
    // The image is rebuilt only when the tick changes, so repaints in between reuse it: 2.10
    // seconds and 2.12 seconds both fall in tick 50.
    if (tick != _tick || _image.isNull()) {
        _image = noise(tick);
        _tick = tick;
    }
    // Without smoothing the cells keep hard edges when the small image is stretched over the
    // screen.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(boundingRect(), _image);
}

}  // namespace vesko
