/*
 * Drives the settings dialog and the modal panel under it with a simulated pointer, then compares
 * row texts, the values held by Sfx and Cfg, and what the saved files contain. Widgets are reached
 * through the graphics item tree, so the helpers depend on the modal's child order: child 0 takes
 * no mouse buttons, and the first child of child 1 is the panel. Opening, closing and popups are
 * checked after spin() has let the event loop run. QPointer tells whether a dialog or screen has
 * been destroyed, because a raw pointer would dangle.
 */
#include <QPointer>

#include "kit_fixture.h"
#include "ui/kit/cfg_file.h"
#include "ui/kit/ui.h"
#include "ui/shell/screen_probe.h"

namespace vesko {
namespace {

using testing::centre_of;
using testing::KitTest;
using testing::played;
using testing::spin;

// The texts of a dialog's rows, in order (a row of several widgets joins them with "|").
QStringList rows_of(ListBox* vb) {
    // The layout hands out layout items, so the casts hold only while each entry is a widget and
    // not a bare nested layout. A nested ListBox is opened one level deep and no further.
    QStringList out;
    for (int i = 0; i < vb->list()->count(); ++i) {
        auto* w = static_cast<QGraphicsWidget*>(vb->list()->itemAt(i));
        if (auto* row = dynamic_cast<ListBox*>(w)) {
            // A widget without text still takes its place in the join: "Volumen general||90 %" is
            // a label, an empty text and a value.
            QStringList parts;
            for (int j = 0; j < row->list()->count(); ++j)
                parts << ScreenProbe::text_of(static_cast<QGraphicsWidget*>(row->list()->itemAt(j)));
            out << parts.join('|');
        } else {
            out << ScreenProbe::text_of(w);
        }
    }
    return out;
}

ListBox* list_of(ModalRoot* root) {
    // Only direct children of the panel are searched. The rows are ListBoxes too, but they sit one
    // level lower and so cannot be returned by mistake.
    auto* panel = root->childItems()[1]->childItems()[0];
    for (QGraphicsItem* i : panel->childItems())
        if (auto* l = dynamic_cast<ListBox*>(i)) return l;
    return nullptr;
}

template <class T>
T* find(QGraphicsItem* root, const QString& text) {
    // Several items may carry the same text, so the type decides: the first match that is a T
    // wins, and null means that none was.
    for (QGraphicsItem* i : ScreenProbe::by_text(root, text))
        if (auto* t = dynamic_cast<T*>(i)) return t;
    return nullptr;
}

// Loads on each call, so a check made after a change does not compare against a result kept from
// before it.
std::optional<CfgFile> saved(const QString& path) {
    return CfgFile::load(path);
}

using SettingsTest = KitTest;

// The same click on the button behind is tried with the modal open and again once it is deleted.
// The second try shows that the earlier zero came from the modal and not from a missed target.
TEST_F(SettingsTest, ModalBlocksWhatIsBehindAndTheDimmerDoesNotClose) {
    Button* behind = Ui::button("Detrás");
    behind->setParentItem(screen());
    behind->setPos(100, 100);
    int behind_clicks = 0, inside_clicks = 0;
    QObject::connect(behind, &ButtonBase::pressed, [&] { ++behind_clicks; });
    Modal m = Ui::modal_root(600);
    Button* inside = Ui::button("Dentro");
    m.vb->add(inside);
    QObject::connect(inside, &ButtonBase::pressed, [&] { ++inside_clicks; });
    m.root->setParentItem(screen());
    // The button behind keeps the default Z of 0, so 60 puts the modal on top of it in the scene.
    m.root->setZValue(60);
    spin(400);
    // Turns null if a click closes the modal, so the test stops at the ASSERT below instead of
    // reading a deleted object.
    QPointer<ModalRoot> root = m.root;

    // The panel: centred, at least 600 wide, vertical spacing 14.
    auto* panel = static_cast<QGraphicsWidget*>(m.root->childItems()[1]->childItems()[0]);
    // 960 and 540 are the middle of the 1920x1080 design space.
    EXPECT_GE(panel->size().width(), 600);
    EXPECT_NEAR(panel->mapToScene(panel->rect().center()).x(), 960, 1);
    EXPECT_NEAR(panel->mapToScene(panel->rect().center()).y(), 540, 1);
    EXPECT_EQ(m.vb->list()->spacing(), 14);
    EXPECT_EQ(m.root->childItems()[0]->acceptedMouseButtons(), Qt::NoButton);

    pointer->click(centre_of(behind));
    pointer->click(QPointF(1800, 1000));  // the dimmed area
    spin(20);
    EXPECT_EQ(behind_clicks, 0);
    EXPECT_FALSE(behind->hovered());
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->isVisible());
    pointer->click(centre_of(inside));
    EXPECT_EQ(inside_clicks, 1);
    delete m.root;
    pointer->click(centre_of(behind));
    EXPECT_EQ(behind_clicks, 1);
}

TEST_F(SettingsTest, RowsFromTheTitleAndFromTheMatch) {
    const QStringList common = {
        "Ajustes",
        "Sonido",
        "Volumen general||90 %",
        "Música||60 %",
        "Efectos||90 %",
        "Silenciar todo (M)",
        "Pantalla",
        "Efecto CRT (pantalla curva)",
        "Líneas de escaneo",
        "Mostrar consejos de ayuda",
        "Ventana  |pantalla completa",
        "F11 alterna pantalla completa.",
        "Cerrar",
    };
    // Without a leave action the dialog has no "Salir de la partida" row; passing one further down
    // adds it after "Cerrar".
    ModalRoot* title = Ui::settings(screen());
    EXPECT_EQ(title->parentItem(), screen());
    EXPECT_EQ(rows_of(list_of(title)), common);
    auto* heading = find<Label>(title, "Ajustes");
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->font_used().pixelSize(), 36);
    EXPECT_EQ(heading->color(), Art::pal("amarillo"));
    EXPECT_EQ(find<Label>(title, "Pantalla")->color(), Art::pal("ceniza"));
    EXPECT_EQ(find<Label>(title, "F11 alterna pantalla completa.")->font_used().pixelSize(), 20);
    auto* panel = static_cast<QGraphicsWidget*>(title->childItems()[1]->childItems()[0]);
    EXPECT_GE(panel->minimumWidth(), 640);
    delete title;

    int exits = 0;
    // Set before the dialog is built, because the window row is compared as it reads on opening.
    Cfg::window_mode = "1024x768";  // none of the choices: shown as 1920x1080
    ModalRoot* match = Ui::settings(screen(), OverlaySet(), [&] { ++exits; });
    QPointer<ModalRoot> alive = match;
    QStringList with_exit = common;
    // Index 10 is the window row, counting from "Ajustes" at 0. A row inserted above it in the
    // common list shifts this number.
    with_exit[10] = "Ventana  |1920x1080";
    with_exit << "Salir de la partida";
    EXPECT_EQ(rows_of(list_of(match)), with_exit);
    auto* leave = find<Button>(match, "Salir de la partida");
    ASSERT_TRUE(leave);
    EXPECT_EQ(leave->tip(), "Abandonas la partida: online un bot te sustituye; en local se pierde.");
    spin(300);
    pointer->click(centre_of(leave));
    spin(20);
    // One click has to do both: destroy the dialog and run the leave action exactly once.
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(Cfg::window_mode, "1024x768");  // nothing picked, nothing changed

    ModalRoot* again = Ui::settings(screen());
    QPointer<ModalRoot> open = again;
    spin(300);
    pointer->click(centre_of(find<Button>(again, "Cerrar")));
    spin(20);
    EXPECT_TRUE(open.isNull());
}

TEST_F(SettingsTest, LeavingIsDroppedWhenItsScreenWentFirst) {
    int exits = 0;
    ModalRoot* dlg = Ui::settings(screen(), OverlaySet(), [&] { ++exits; });
    spin(300);
    QPointer<Screen> match = screen();
    // A change of screen already queued runs before the leave action would.
    view->host().change_screen("prueba");
    pointer->click(centre_of(find<Button>(dlg, "Salir de la partida")));
    spin(20);
    // Checked first, because zero exits would prove nothing if the old screen were still there.
    ASSERT_TRUE(match.isNull());
    EXPECT_EQ(exits, 0);
}

TEST_F(SettingsTest, ChangesTakeEffectAndAreSavedAtOnce) {
    // The same overlay set goes to the dialog, so a ticked box can be seen acting on these very
    // objects.
    const OverlaySet overlays = Fx::install(screen());
    ModalRoot* dlg = Ui::settings(screen(), overlays);
    spin(400);

    // Sliders: the effects slider dragged to 0 reads "0 %", saves and clicks on release.
    auto sliders = [&] {
        // Goes from the panel's children to their rows and then to the widgets in each row. Child
        // order gives the volume rows from top to bottom: 0 master, 1 music, 2 effects.
        std::vector<Slider*> out;
        for (QGraphicsItem* i : dlg->childItems()[1]->childItems()[0]->childItems())
            for (QGraphicsItem* row : i->childItems())
                for (QGraphicsItem* w : row->childItems())
                    if (auto* s = dynamic_cast<Slider*>(w)) out.push_back(s);
        return out;
    }();
    ASSERT_EQ(sliders.size(), 3u);
    EXPECT_GE(sliders[0]->size().width(), 250);
    EXPECT_GE(sliders[0]->size().height(), 36);
    Slider* effects = sliders[2];
    const QPointF mid = centre_of(effects);
    // The drag goes on to 400 left of the middle, where the value must read exactly 0.0. The click
    // sound may come only at the release, not during the moves.
    pointer->press(mid);
    pointer->move(mid - QPointF(70, 0));
    pointer->move(mid - QPointF(400, 0));
    EXPECT_EQ(played("clic"), 0);
    pointer->release(mid - QPointF(400, 0));
    EXPECT_EQ(Sfx::volume, 0.0);
    EXPECT_FALSE(find<Label>(dlg, "0 %") == nullptr);
    EXPECT_EQ(played("clic"), 1);
    ASSERT_TRUE(saved(Sfx::settings_path()));
    // The fallback of -1 cannot be taken for a saved 0.0, so a missing key fails the check.
    EXPECT_EQ(saved(Sfx::settings_path())->get_real("a", "sfx", -1), 0.0);

    pointer->click(centre_of(sliders[0]));  // the middle of the master slider
    EXPECT_DOUBLE_EQ(Sfx::master, 0.5);
    EXPECT_TRUE(find<Label>(dlg, "50 %"));
    EXPECT_EQ(saved(Sfx::settings_path())->get_real("a", "master", -1), 0.5);
    EXPECT_EQ(played("clic"), 1);  // only the effects slider clicks on release

    pointer->click(centre_of(find<CheckBox>(dlg, "Silenciar todo (M)")));
    EXPECT_TRUE(Sfx::muted);
    EXPECT_TRUE(saved(Sfx::settings_path())->get_bool("a", "muted", false));

    // Screen options: saved to "ui.cfg" and applied to the overlays at once.
    EXPECT_FALSE(overlays.crt->isVisible());
    pointer->click(centre_of(find<CheckBox>(dlg, "Efecto CRT (pantalla curva)")));
    EXPECT_TRUE(Cfg::crt);
    EXPECT_TRUE(overlays.crt->isVisible());
    EXPECT_EQ(overlays.crt->curvature, 1.0);
    // The fallback is the opposite of the expected value, here and for "tips" below, so a key that
    // was never written fails.
    EXPECT_TRUE(saved(Cfg::prefs_path())->get_bool("ui", "crt", false));
    pointer->click(centre_of(find<CheckBox>(dlg, "Mostrar consejos de ayuda")));
    EXPECT_FALSE(Cfg::tips);
    EXPECT_FALSE(saved(Cfg::prefs_path())->get_bool("ui", "tips", true));

    // The window list: picking a choice sets and saves the mode.
    auto* windows = find<OptionList>(dlg, "pantalla completa");
    ASSERT_TRUE(windows);
    EXPECT_EQ(windows->items(), Cfg::WINDOWS);
    pointer->click(centre_of(windows));
    spin(10);
    ASSERT_TRUE(windows->popup());
    // Row 1 is the second choice, "1600x900". The popup is asked for its rows only after the loop
    // has run, since the click alone is not relied on to have opened it.
    pointer->click(centre_of(windows->popup()->rows()[1]));
    spin(10);
    EXPECT_EQ(Cfg::window_mode, "1600x900");
    EXPECT_EQ(saved(Cfg::prefs_path())->get_text("ui", "window", ""), "1600x900");
}

}  // namespace
}  // namespace vesko
