// Loading an ally on the ally page (reading its record, slots, growth record and classes,
// decoding them and filling the page), and choosing an enemy of a chapter on the enemy page,
// each against a bare Qt form of the same boxes, lists and check boxes, with the same entries,
// set to the values the page shows for that unit: what filling the controls alone costs. Run with
// --benchmark_enable_random_interleaving
// --benchmark_repetitions=5 and read the ratio (goal: at most 2×).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <filesystem>
#include <functional>
#include <memory>
#include <variant>

#include "core/demo/DemoCharList.h"
#include "core/demo/DemoEnemies.h"
#include "core/demo/DemoImage.h"
#include "core/image/ImageContext.h"
#include "gui/character/Character.h"
#include "gui/enemy/Enemy.h"

namespace {

using namespace orvane;

struct Fixture {
    std::string dir = [] {
        std::string d = "/tmp/orvane-page-bench-XXXXXX";
        // mkdtemp writes the chosen name over the X characters, so it needs a string of its own to
        // change.
        return std::string(::mkdtemp(d.data()));
    }();
    core::ImageContext context;
    std::unique_ptr<gui::CCharacter> page;
    std::unique_ptr<gui::CEnemy> enemies;
    // The image and both lists are on disk before the context is pointed at them, and the context
    // is filled in before either page is built from it.
    Fixture() {
        core::createDemoImage(dir + "/demo.iso", nullptr);
        core::writeDemoCharList(dir, nullptr, nullptr);
        core::writeDemoEnemyList(dir, nullptr, nullptr);
        context.setImagePath(dir + "/demo.iso");
        context.setProgramDir(dir);
        context.checkSize();
        page = std::make_unique<gui::CCharacter>(context);
        page->show();
        enemies = std::make_unique<gui::CEnemy>(context);
        enemies->show();
        // The chapter with the most enemies in the list.
        auto* chapter = enemies->controlAs<QComboBox>(gui::enemyid::kChapter);
        int best = 0, most = 0;
        for (int c = 0; c < chapter->count(); ++c) {
            chapter->setCurrentIndex(c);
            // Qt sends activated only for a user's choice, not for setCurrentIndex, so it is
            // emitted by hand; the list is counted after that.
            emit chapter->activated(c);
            const int n = enemies->controlAs<QListWidget>(gui::enemyid::kEnemyList)->count();
            // The strict comparison keeps the first of equal chapters: counts of 12, 20 and 20
            // leave best at 1. The comma puts both assignments under the if.
            if (n > most) best = c, most = n;
        }
        // The loop ends on the last chapter, so the best one has to be chosen again.
        chapter->setCurrentIndex(best);
        emit chapter->activated(best);
    }
    int enemyCount() const {
        return enemies->controlAs<QListWidget>(gui::enemyid::kEnemyList)->count();
    }
    void chooseEnemy(int e) const {
        enemies->controlAs<QListWidget>(gui::enemyid::kEnemyList)->setCurrentRow(e);
    }
    // The pages go before the files they were built on, and before the context, which is destroyed
    // after this body. The error code keeps a failed removal from throwing out of a destructor.
    ~Fixture() {
        enemies.reset();
        page.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};
// Made in main() and gone before the application: widgets must not outlive it.
Fixture* g_fixture = nullptr;
Fixture& fixture() { return *g_fixture; }

// The bare form: one plain Qt control for each of the page's, with the same entries.
struct BareForm {
    QWidget form;
    using Value = std::variant<QString, int, bool, std::vector<int>>;
    // The twins belong to form. The page's controls are only borrowed: the constructor reads them,
    // while set() touches the twins alone.
    std::vector<std::pair<QWidget*, QWidget*>> pairs;  // page control, its twin
    // The inner order is that of pairs, so values[u][i] belongs to pairs[i]. Its variant
    // alternative follows from the control's type, and set() must ask for the same one, or
    // std::get throws.
    std::vector<std::vector<Value>> values;            // per ally, per control

    // Works in two passes: first each supported control gets a twin with its entries, then load
    // puts each unit on the real page and the values shown there are recorded. Later calls of
    // set() need no page.
    BareForm(QWidget& page, int units, const std::function<void(int)>& load) {
        for (QWidget* w : page.findChildren<QWidget*>()) {
            QWidget* twin = nullptr;
            if (auto* combo = qobject_cast<QComboBox*>(w)) {
                auto* c = new QComboBox(&form);
                for (int i = 0; i < combo->count(); ++i) c->addItem(combo->itemText(i));
                twin = c;
            } else if (auto* list = qobject_cast<QListWidget*>(w)) {
                auto* l = new QListWidget(&form);
                l->setSelectionMode(list->selectionMode());
                for (int i = 0; i < list->count(); ++i) l->addItem(list->item(i)->text());
                twin = l;
            } else if (qobject_cast<QLineEdit*>(w) &&
                       !qobject_cast<QComboBox*>(w->parentWidget())) {
                // An editable combo box has a line edit as its child, which findChildren returns
                // too; the test above leaves it out, as the combo box has its own twin.
                twin = new QLineEdit(&form);
            } else if (qobject_cast<QRadioButton*>(w)) {
                twin = new QRadioButton(&form);
            } else if (qobject_cast<QCheckBox*>(w)) {
                twin = new QCheckBox(&form);
            } else if (qobject_cast<QLabel*>(w)) {
                twin = new QLabel(&form);
            }
            // Widgets of other kinds, such as plain containers, leave twin null and are not
            // paired.
            if (twin) pairs.emplace_back(w, twin);
        }
        form.show();
        for (int unit = 0; unit < units; ++unit) {
            load(unit);
            std::vector<Value> v;
            // A combo box with nothing chosen records -1, which clears the twin's choice when
            // set() passes it on.
            for (const auto& [w, twin] : pairs) {
                if (auto* combo = qobject_cast<QComboBox*>(w))
                    v.emplace_back(combo->currentIndex());
                else if (auto* list = qobject_cast<QListWidget*>(w)) {
                    std::vector<int> rows;
                    for (int i = 0; i < list->count(); ++i) {
                        // With rows 1 and 4 selected this gives {1, 4}; with none, an empty
                        // vector.
                        if (list->item(i)->isSelected()) rows.push_back(i);
                    }
                    v.emplace_back(rows);
                } else if (auto* edit = qobject_cast<QLineEdit*>(w))
                    v.emplace_back(edit->text());
                else if (auto* label = qobject_cast<QLabel*>(w))
                    v.emplace_back(label->text());
                else
                    v.emplace_back(qobject_cast<QAbstractButton*>(w)->isChecked());
            }
            values.push_back(std::move(v));
        }
    }
    // The argument is a unit's index, an ally or an enemy row, and must be below the units given
    // to the constructor, since the lookup is unchecked.
    void set(int ally) {
        const auto& v = values[static_cast<std::size_t>(ally)];
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            QWidget* twin = pairs[i].second;
            if (auto* c = qobject_cast<QComboBox*>(twin))
                c->setCurrentIndex(std::get<int>(v[i]));
            else if (auto* l = qobject_cast<QListWidget*>(twin)) {
                // The selection at once, as the page sets it.
                QItemSelection selection;
                for (int row : std::get<std::vector<int>>(v[i])) {
                    const QModelIndex index = l->model()->index(row, 0);
                    selection.select(index, index);
                }
                // Rows {1, 4} arrive as two ranges in one call, so the selection changes once. An
                // empty selection still clears what the previous unit left.
                l->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
            } else if (auto* e = qobject_cast<QLineEdit*>(twin))
                e->setText(std::get<QString>(v[i]));
            else if (auto* t = qobject_cast<QLabel*>(twin))
                t->setText(std::get<QString>(v[i]));
            else
                qobject_cast<QAbstractButton*>(twin)->setChecked(std::get<bool>(v[i]));
        }
    }
};

void BM_AllyLoad(benchmark::State& state) {
    gui::CCharacter& page = *fixture().page;
    int ally = 0;
    for (auto _ : state) {
        page.load(ally);
        // Goes from 0 to 34 and back to 0, so successive loads are of different allies.
        ally = (ally + 1) % 35;
    }
}
BENCHMARK(BM_AllyLoad)->Unit(benchmark::kMicrosecond);

// The bare forms, made at their first run and gone with the fixture's pages.
std::unique_ptr<BareForm> g_allyForm, g_enemyForm;

void BM_AllyBareForm(benchmark::State& state) {
    // The library may call this function several times to settle the iteration count and for
    // repetitions. The form is kept between calls, and it is built outside the timed loop because
    // that loads every ally.
    if (!g_allyForm)
        g_allyForm = std::make_unique<BareForm>(*fixture().page, 35,
                                                [](int ally) { fixture().page->load(ally); });
    BareForm& bare = *g_allyForm;
    int ally = 0;
    for (auto _ : state) {
        bare.set(ally);
        // The 35 here must not exceed the 35 units the form recorded.
        ally = (ally + 1) % 35;
    }
    state.counters["controls"] = static_cast<double>(bare.pairs.size());
}
BENCHMARK(BM_AllyBareForm)->Unit(benchmark::kMicrosecond);

void BM_EnemyChoose(benchmark::State& state) {
    const int count = fixture().enemyCount();
    int enemy = 0;
    for (auto _ : state) {
        // Setting the row that is already current changes nothing in a list, so the loop steps
        // through the rows instead of repeating one.
        fixture().chooseEnemy(enemy);
        enemy = (enemy + 1) % count;
    }
}
BENCHMARK(BM_EnemyChoose)->Unit(benchmark::kMicrosecond);

void BM_EnemyBareForm(benchmark::State& state) {
    const int count = fixture().enemyCount();
    // The rows are those of the chapter the fixture left chosen; the form's recorded values match
    // count only while that chapter stays.
    if (!g_enemyForm)
        g_enemyForm = std::make_unique<BareForm>(*fixture().enemies, count,
                                                 [](int e) { fixture().chooseEnemy(e); });
    BareForm& bare = *g_enemyForm;
    int enemy = 0;
    for (auto _ : state) {
        bare.set(enemy);
        enemy = (enemy + 1) % count;
    }
    state.counters["controls"] = static_cast<double>(bare.pairs.size());
}
BENCHMARK(BM_EnemyBareForm)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin when the application is constructed, so this has to come first;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    {
        Fixture fixture;
        g_fixture = &fixture;
        benchmark::RunSpecifiedBenchmarks();
        // Both forms are globals and would otherwise be destroyed after main returns, when the
        // application is already gone.
        g_allyForm.reset();
        g_enemyForm.reset();
    }
    benchmark::Shutdown();
    return 0;
}
