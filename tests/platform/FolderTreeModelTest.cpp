/*
 * Tests FolderTreeModel, a tree whose top rows are the given places and whose children are the
 * visible folders below each. The temporary tree holds two visible folders, one nested folder, a
 * hidden folder, a file and a link to a folder outside it. Rows can arrive after the call that
 * asks for them, so the tests poll with QTest::qWaitFor, and Children asks for more rows whenever
 * canFetchMore allows. QAbstractItemModelTester watches every change and stops the test at once
 * when the model breaks the item model contract.
 */
#include "platform/FolderTreeModel.h"

#include "support/TempFolder.h"

#include <QAbstractItemModelTester>
#include <QFileSystemModel>
#include <QtTest/QTest>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using platform::FolderTreeModel;

namespace {

QString PathOf(const QModelIndex& index) {
    // The full path comes from QFileSystemModel's path role; the display text of a child is only
    // its name.
    return index.data(QFileSystemModel::FilePathRole).toString();
}

// The names below `parent` once the model has listed them, in the order shown.
QStringList Children(FolderTreeModel& model, const QModelIndex& parent) {
    // fetchMore is called only when the model reports more to fetch, and rowCount gives the rows
    // present at that moment.
    if (model.canFetchMore(parent)) {
        model.fetchMore(parent);
    }
    QStringList names;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        names << model.index(row, 0, parent).data().toString();
    }
    return names;
}

QModelIndex ChildNamed(FolderTreeModel& model, const QModelIndex& parent, const QString& name) {
    const int row = static_cast<int>(Children(model, parent).indexOf(name));
    // indexOf gives -1 for a missing name, which becomes an invalid index, so calls may chain
    // through a folder not yet listed.
    return row < 0 ? QModelIndex() : model.index(row, 0, parent);
}

// Two places, the second holding the first, as the root holds the home folder.
class FolderTreeModelTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"home/b", "home/a/inner", "home/.hidden", "other"}) {
            fs::create_directories(root.file(folder));
        }
        testsupport::WriteFile(root.file("home/page.pdf"), "%PDF-1.4\n");
        // A link to a folder counts as a folder and is shown under its own name, with the link's
        // path.
        fs::create_directory_symlink(root.file("other"), root.file("home/link"));
    }

    QString Root() const { return QString::fromStdString(root.path()); }
    QString Home() const { return Root() + "/home"; }

    testsupport::TempFolder root;
};

TEST_F(FolderTreeModelTest, ShowsThePlacesAndTheVisibleFoldersBelowThem) {
    // Home comes first, then the root, which holds home again, so the same folders are reached by
    // two routes.
    FolderTreeModel model({Home(), Root()});
    QAbstractItemModelTester checker(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    ASSERT_EQ(model.rowCount(), 2);
    const QModelIndex home = model.index(0, 0);
    const QModelIndex top = model.index(1, 0);
    // A top row shows its full path, unlike the name-only children.
    EXPECT_EQ(home.data().toString(), Home());
    EXPECT_EQ(PathOf(home), Home());
    EXPECT_EQ(PathOf(top), Root());
    EXPECT_EQ(model.parent(home), QModelIndex());

    const QStringList shown = {"a", "b", "link"};
    // Sorted by name; the hidden folder and the file are left out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Children(model, home) == shown; }))
        << Children(model, home).join(' ').toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return ChildNamed(model, ChildNamed(model, home, "a"), "inner").isValid(); }));
    const QModelIndex a = ChildNamed(model, home, "a");
    const QModelIndex deep = ChildNamed(model, a, "inner");
    EXPECT_EQ(PathOf(deep), Home() + "/a/inner");
    EXPECT_EQ(model.parent(deep), a);
    EXPECT_EQ(model.parent(a), home);
    EXPECT_EQ(PathOf(ChildNamed(model, home, "link")), Home() + "/link");

    // The home folder again, below the root: the same folders, reached by the other place.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ChildNamed(model, top, "home").isValid(); }));
    const QModelIndex homeBelowRoot = ChildNamed(model, top, "home");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Children(model, homeBelowRoot) == shown; }));
    EXPECT_EQ(model.parent(homeBelowRoot), top);
    EXPECT_EQ(PathOf(ChildNamed(model, homeBelowRoot, "b")), Root() + "/home/b");
    EXPECT_EQ(model.parent(ChildNamed(model, homeBelowRoot, "b")), homeBelowRoot);
}

TEST_F(FolderTreeModelTest, FollowsFoldersMadeAndRemovedWhileShown) {
    FolderTreeModel model({Home(), Root()});
    QAbstractItemModelTester checker(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QModelIndex home = model.index(0, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Children(model, home).size() == 3; }));
    const QPersistentModelIndex a = ChildNamed(model, home, "a");
    const QPersistentModelIndex b = ChildNamed(model, home, "b");

    // 0-first sorts ahead of a, so a's row moves from 0 to 1, while b's removal invalidates its
    // persistent index.
    fs::create_directory(root.file("home/0-first"));
    fs::remove(root.file("home/b"));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return Children(model, home) == QStringList({"0-first", "a", "link"});
    })) << Children(model, home).join(' ').toStdString();
    EXPECT_FALSE(b.isValid());
    // A view's hold on a folder moves with it when the folders are sorted anew.
    EXPECT_EQ(a.row(), 1);
    EXPECT_EQ(PathOf(a), Home() + "/a");
}

TEST_F(FolderTreeModelTest, OffersSelectionAlone) {
    FolderTreeModel model({Home(), Root()});
    const QModelIndex home = model.index(0, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Children(model, home).size() == 3; }));
    for (const QModelIndex& index : {home, model.index(1, 0), ChildNamed(model, home, "a")}) {
        // Places and folders alike are only selectable and enabled, never editable, draggable or
        // droppable.
        EXPECT_EQ(model.flags(index), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    EXPECT_EQ(model.columnCount(home), 1);
}

TEST(FolderTreeModel, DesktopPlacesAreHomeAndRoot) {
    testsupport::TempFolder home;
    {
        testsupport::ScopedEnv set("HOME", home.path());
        // HOME comes first and the root second. When HOME is the root itself or does not exist,
        // only the root is given, once.
        EXPECT_EQ(FolderTreeModel::DesktopPlaces(),
                  QStringList({QString::fromStdString(home.path()), "/"}));
    }
    for (const std::string& rootOnly : {std::string("/"), home.file("missing")}) {
        testsupport::ScopedEnv set("HOME", rootOnly);
        EXPECT_EQ(FolderTreeModel::DesktopPlaces(), QStringList({"/"})) << rootOnly;
    }
}

} // namespace
