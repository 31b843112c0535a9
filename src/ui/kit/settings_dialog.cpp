// The settings dialog "Ajustes": volumes, mute, screen options, window mode.
// Every change takes effect and is saved at once; "Cerrar" only closes.
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <cmath>

#include "ui/kit/cfg.h"
#include "ui/kit/sfx.h"
#include "ui/kit/ui.h"

namespace vesko {

namespace {

QString percent(double v) {
    // Rounding matters because a product can fall just short: 0.29 * 100 is slightly below 29 in a
    // double, and plain truncation would show 28.
    return QString::number(std::lround(v * 100)) + QStringLiteral(" %");
}

// Builds one line of name, slider and percentage. The key is the one Sfx::get_vol and Sfx::set_vol
// take, where anything but "master" and "music_volume" means the effects level.
ListBox* volume_row(const QString& name, const QString& key) {
    auto* row = new ListBox(Qt::Horizontal, 14);
    row->add(Ui::label(name, 24, Art::pal("hueso"), false, 200), Qt::AlignVCenter);
    auto* slider = new Slider(0, 1, 0.01);
    slider->setMinimumSize(250, 36);
    // Set before the connections below are made, so filling in the stored level does not count as
    // a change by the player.
    slider->set_value(Sfx::get_vol(key));
    row->add(slider, Qt::AlignVCenter);
    Label* pct = Ui::label(percent(slider->value()), 24, Art::pal("hueso"), false, 80);
    row->add(pct, Qt::AlignVCenter);
    // The label is the connection's context, so the lambda cannot run with a dangling pct once the
    // label is destroyed.
    QObject::connect(slider, &Slider::value_changed, pct, [key, pct](double v) {
        Sfx::set_vol(key, v);
        pct->set_text(percent(v));
    });
    // The player hears the new effects level on letting go.
    if (key == QLatin1String("volume"))
        QObject::connect(slider, &Slider::drag_ended, slider, [] { Sfx::play(QStringLiteral("clic")); });
    return row;
}

// Ties a check box to a preference through its address, so pref must outlive the box; the callers
// pass static members of Cfg.
CheckBox* pref_box(const QString& text, bool* pref, const OverlaySet& overlays) {
    auto* box = new CheckBox(text, 26);
    box->set_checked(*pref);
    // The overlays may belong to a screen other than the dialog's parent: hold them guarded.
    QPointer<CrtOverlay> crt = overlays.crt;
    // The new value is stored first because neither call after it is handed the value. The guarded
    // pointer reads null once the overlay is gone, and then the preference is still saved.
    QObject::connect(box, &CheckBox::toggled, box, [pref, crt](bool on) {
        *pref = on;
        Cfg::save_prefs();
        if (crt) Fx::apply_options(OverlaySet{nullptr, nullptr, crt});
    });
    return box;
}

}  // namespace

// Builds the dialog from top to bottom and returns its root, already placed under parent. An empty
// on_exit leaves out the button for quitting the match.
ModalRoot* Ui::settings(QGraphicsItem* parent, const OverlaySet& overlays, std::function<void()> on_exit) {
    const Modal m = modal_root(640);
    ListBox* vb = m.vb;
    const QColor ceniza = Art::pal("ceniza");
    vb->add(label(QStringLiteral("Ajustes"), 36, Art::pal("amarillo")));
    vb->add(label(QStringLiteral("Sonido"), 26, ceniza));
    vb->add(volume_row(QStringLiteral("Volumen general"), QStringLiteral("master")));
    vb->add(volume_row(QStringLiteral("Música"), QStringLiteral("music_volume")));
    vb->add(volume_row(QStringLiteral("Efectos"), QStringLiteral("volume")));

    auto* mute = new CheckBox(QStringLiteral("Silenciar todo (M)"), 26);
    // Ticked before connecting, so opening the dialog does not call set_muted, which would write
    // the settings file.
    mute->set_checked(Sfx::muted);
    QObject::connect(mute, &CheckBox::toggled, mute, [](bool on) { Sfx::set_muted(on); });
    vb->add(mute);

    vb->add(label(QStringLiteral("Pantalla"), 26, ceniza));
    vb->add(pref_box(QStringLiteral("Efecto CRT (pantalla curva)"), &Cfg::crt, overlays));
    vb->add(pref_box(QStringLiteral("Líneas de escaneo"), &Cfg::scanlines, overlays));
    vb->add(pref_box(QStringLiteral("Mostrar consejos de ayuda"), &Cfg::tips, overlays));

    auto* window_row = new ListBox(Qt::Horizontal, 0);
    window_row->add(label(QStringLiteral("Ventana  "), 26), Qt::AlignVCenter);
    auto* windows = new OptionList(Cfg::WINDOWS, 24);
    const qsizetype current = Cfg::WINDOWS.indexOf(Cfg::window_mode);
    // indexOf gives -1 for a stored mode that is not in the list, and the 1920x1080 entry is then
    // selected instead. This too comes before the connection, so showing the mode does not apply
    // it again.
    windows->select(int(current >= 0 ? current : Cfg::WINDOWS.indexOf(QStringLiteral("1920x1080"))));
    QObject::connect(windows, &OptionList::item_selected, windows, [](int i) {
        Cfg::window_mode = Cfg::WINDOWS.value(i);
        Cfg::save_prefs();
        Cfg::apply_window();
    });
    window_row->add(windows, Qt::AlignVCenter);
    vb->add(window_row);

    vb->add(label(QStringLiteral("F11 alterna pantalla completa."), 20, ceniza));

    ModalRoot* root = m.root;
    Button* close = button(QStringLiteral("Cerrar"));
    QObject::connect(close, &ButtonBase::pressed, root, [root] { root->close(); });
    vb->add(close);
    if (on_exit) {
        Button* leave =
            button(QStringLiteral("Salir de la partida"),
                   QStringLiteral("Abandonas la partida: online un bot te sustituye; en local se pierde."));
        // From the event loop: leaving may take down the screen this button is on.
        // Held by the dialog's parent: nothing runs for a screen that is gone by then.
        QGraphicsObject* owner = parent ? parent->toGraphicsObject() : nullptr;
        // Only a QGraphicsObject is a QObject that a timer can watch; with a plain item or no
        // parent, the application serves as context.
        QObject* context = owner ? static_cast<QObject*>(owner) : QCoreApplication::instance();
        // on_exit is captured by value, as the parameter is gone long before the button is
        // pressed.
        QObject::connect(leave, &ButtonBase::pressed, root, [root, on_exit, context] {
            root->close();
            QTimer::singleShot(0, context, on_exit);
        });
        vb->add(leave);
    }
    // Attached last, so the parent's scene receives the dialog with its rows already in place.
    root->setParentItem(parent);
    return root;
}

}  // namespace vesko
