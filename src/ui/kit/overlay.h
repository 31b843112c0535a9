// The full-screen overlays every screen installs on itself: the CRT pass
// (curvature, scan lines, grain), the lost-eyes pass (blur and darkening
// toward the edges) and the lost-ears static. The two passes copy what is drawn
// below them and draw a shader quad when the view paints with OpenGL; without
// OpenGL they are skipped, and the CRT overlay still paints its scan lines.
#pragma once

#include <QGraphicsObject>
#include <QImage>

class QOpenGLShaderProgram;

namespace vesko {

// A full-screen item that ignores the mouse.
class Overlay : public QGraphicsObject {
  public:
    explicit Overlay(QGraphicsItem* parent);
    QRectF boundingRect() const override;
};

// A pass over what lies beneath it, run on the GPU.
class GlPass : public Overlay {
  public:
    using Overlay::Overlay;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // The last paint ran the shader (false: no OpenGL, or it failed).
    bool ran_gl() const { return _ran_gl; }

  protected:
    // Index of the pass's program among those of one context.
    virtual int kind() const = 0;
    virtual const char* fragment_source() const = 0;
    virtual bool mipmaps() const { return false; }
    virtual void set_uniforms(QOpenGLShaderProgram& program, QSize pixels) const = 0;
    virtual void paint_without_gl(QPainter*) {}

  private:
    bool _ran_gl = false;
};

class CrtOverlay : public GlPass {
  public:
    using GlPass::GlPass;
    double curvature = 0;
    double scan = 0;

  protected:
    int kind() const override { return 0; }
    const char* fragment_source() const override;
    void set_uniforms(QOpenGLShaderProgram& program, QSize pixels) const override;
    void paint_without_gl(QPainter* painter) override;
};

class EyesOverlay : public GlPass {
  public:
    using GlPass::GlPass;

  protected:
    int kind() const override { return 1; }
    const char* fragment_source() const override;
    bool mipmaps() const override { return true; }
    void set_uniforms(QOpenGLShaderProgram& program, QSize pixels) const override;
};

// Grey static in 480 x 270 cells, new 24 times a second, at alpha 0.16.
class EarsOverlay : public Overlay {
  public:
    using Overlay::Overlay;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // The static of one tick (a twenty-fourth of a second).
    static QImage noise(qint64 tick);

  private:
    QImage _image;
    qint64 _tick = -1;
};

// The sine hash of the passes: a value in [0, 1) for a grid position.
float sine_hash(float x, float y);

}  // namespace vesko
