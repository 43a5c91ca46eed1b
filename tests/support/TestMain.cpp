// Runs every test inside one QApplication, with folders of the test's own for everything a test
// may write, and fails a test that leaves a top-level window behind.
#include "support/OrdinaryUser.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class LeftoverWindowCheck : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->parentWidget() == nullptr) {
                ADD_FAILURE() << "window left over after the test: "
                              << widget->objectName().toStdString() << " ("
                              << widget->metaObject()->className() << ")";
                delete widget;
            }
        }
    }
};

int RunTests(int argc, char** argv) {
    testsupport::ChooseDisplay();
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new LeftoverWindowCheck);
    const int result = RUN_ALL_TESTS();
    // A child that ran no test (a filter that matched nothing) proves nothing.
    if (testsupport::IsOrdinaryUserChild() &&
        testing::UnitTest::GetInstance()->test_to_run_count() != 1) {
        return 4;
    }
    return result;
}

} // namespace

int main(int argc, char** argv) {
    testsupport::DropToOrdinaryUserIfAsked();
    const testsupport::PrivateFolders folders;
    return RunTests(argc, argv);
}
