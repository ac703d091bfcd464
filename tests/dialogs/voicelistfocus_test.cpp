// A screen reader names the selected voice when the voice dialog opens, as it does when
// the choice moves: the selected voice's item, not only the list, gets a focus event once
// the list has the focus. Qt's own list sends that event only when the selection moves.
#include <QAccessible>
#include <QApplication>
#include <QListWidget>
#include <gtest/gtest.h>
#include <vector>

#include "dialogs/voicedialog.h"
#include "modal.h"
#include "support/appfixture.h"
#include "app/windows.h"

namespace orvela {
namespace {

// A focus event as the accessibility layer heard it: on which object, on which child (-1: itself).
struct Focus {
    QObject* object;
    int child;
    bool operator==(const Focus&) const = default;
};

std::vector<Focus>* heard = nullptr;

void listen(QAccessibleEvent* event) {
    if (heard && event->type() == QAccessible::Focus) heard->push_back({event->object(), event->child()});
}

class VoiceListFocusTest : public testing::AppFixture {
protected:
    VoiceListFocusTest() {
        heard = &focuses;
        QAccessible::installUpdateHandler(listen);
    }
    ~VoiceListFocusTest() override {
        QAccessible::installUpdateHandler(nullptr);
        heard = nullptr;
        destroywindows();
    }
    // The focus events on the list since the mark.
    std::vector<Focus> onlist(std::size_t mark) const {
        std::vector<Focus> found;
        for (std::size_t i = mark; i < focuses.size(); ++i)
            if (focuses[i].object == Form4->voicelist) found.push_back(focuses[i]);
        return found;
    }
    std::vector<Focus> focuses;
};

TEST_F(VoiceListFocusTest, TheSelectedVoiceGetsTheFocusWheneverTheListDoes) {
    writeFile("orvela.ini", "[environment]\nlanguage=2000\n");
    createwindows();
    ASSERT_TRUE(Form4);
    ASSERT_EQ(Form4->voicelist->count(), 2);
    Form4->selectvoice(1);  // Slovak, not the first item

    QListWidget* list = Form4->voicelist;
    std::vector<Focus> opening;
    std::vector<Focus> back;
    testing::WhenShown shown(Form4, [&] {
        QApplication::processEvents();
        opening = onlist(0);
        press(Qt::Key_Tab);  // to the pitch bar
        QApplication::processEvents();
        const std::size_t mark = focuses.size();
        press(Qt::Key_Tab, Qt::ShiftModifier);  // back to the list
        QApplication::processEvents();
        back = onlist(mark);
        press(Qt::Key_Escape);
    });
    list->setFocus();
    Form4->exec();
    ASSERT_TRUE(shown.ran());
    // The item's event comes last: after the list's own, which would otherwise leave the
    // reader on the list.
    ASSERT_FALSE(opening.empty());
    EXPECT_EQ(opening.back(), (Focus{list, 1}));
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(back.back(), (Focus{list, 1}));
    // The event names the item a screen reader reads.
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(list)->child(1);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(QAccessible::Name), "Slovak");
}

}  // namespace
}  // namespace orvela
