#pragma once

#include <QAbstractItemModel>
#include <QModelIndexList>
#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QFileSystemModel;

namespace platform {

// A read-only tree of folders whose top level stands for the desktop: one entry for each of
// `places` (the user's home folder and the root of the file system), each holding the folders
// below it. Hidden folders and files are left out. Data is the file-system model's, so
// QFileSystemModel::FilePathRole gives an entry's path as the tree reaches it, symbolic links
// left as they are.
class FolderTreeModel : public QAbstractItemModel {
public:
    FolderTreeModel(const QStringList& places, QObject* parent = nullptr);
    ~FolderTreeModel() override;

    // The top-level places: the home folder, then the root; the root alone when the home folder
    // is the root or no folder.
    static QStringList DesktopPlaces();

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    class Files;
    struct Place {
        QString path;
        Files* files;
        QPersistentModelIndex root;
    };

    // Which place an index below the top level belongs to rides in the lowest bit of its id;
    // the rest is the file-system model's own pointer, which is aligned, so the bit is free.
    static quintptr Tag(const QModelIndex& source, int place);
    int PlaceOf(const QModelIndex& index) const;
    QModelIndex ToSource(const QModelIndex& index) const;
    // Nothing for a source index that lies outside its place's tree.
    std::optional<QModelIndex> FromSource(int place, const QModelIndex& source) const;

    void Watch(int place);
    void OnLayoutAboutToBeChanged();
    void OnLayoutChanged();

    std::vector<Place> places_;
    // The persistent indexes of the views while a source model sorts, with where they lead.
    QModelIndexList layoutBefore_;
    std::vector<std::pair<int, QPersistentModelIndex>> layoutSources_;
};

} // namespace platform
