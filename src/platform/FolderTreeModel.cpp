/*
 * Shows one or two folder trees, such as the home folder and the root, as the top entries of a
 * single read-only model that wraps one file-system model for each place. Every entry's internal
 * id tells which place it belongs to. The id is zero for a place itself, whose row is then its
 * place number; for any other entry it is the source node pointer with the place number in its
 * lowest bit. ToSource and FromSource translate between the two sides, and Watch forwards each
 * source model's changes that fall inside its place, so views stay in step as folders load.
 */
#include "FolderTreeModel.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>

namespace platform {

// A file-system model that lends its index maker, so that an index can be rebuilt from the
// pointer the tree keeps.
class FolderTreeModel::Files : public QFileSystemModel {
public:
    using QFileSystemModel::QFileSystemModel;
    // createIndex is protected in the source model. This lets ToSource rebuild a source index from
    // a row and the node pointer kept in an entry's id.
    QModelIndex At(int row, void* node) const { return createIndex(row, 0, node); }
};

namespace {

// The lowest bit of an entry's id holds its place number, 0 or 1; this is why at most two places
// are allowed.
constexpr quintptr kPlaceBit = 1;

} // namespace

FolderTreeModel::FolderTreeModel(const QStringList& places, QObject* parent)
    : QAbstractItemModel(parent) {
    Q_ASSERT(places.size() <= 2);
    for (const QString& path : places) {
        // A model for each place, so that a folder reached from two places is two entries of
        // the tree and every entry leads back to one place.
        auto* files = new Files(this);
        files->setReadOnly(true);
        files->setOption(QFileSystemModel::DontResolveSymlinks);
        files->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
        // setRootPath makes the source model load and watch that path. The persistent root index
        // keeps pointing at the folder while the source model's rows move.
        files->setRootPath(path);
        places_.push_back({path, files, QPersistentModelIndex(files->index(path))});
        // Watch looks the place up by its number, so the place must be in places_ before Watch is
        // called.
        Watch(static_cast<int>(places_.size()) - 1);
    }
}

FolderTreeModel::~FolderTreeModel() = default;

QStringList FolderTreeModel::DesktopPlaces() {
    const QString home = QDir::homePath();
    const QString root = QDir::rootPath();
    // A home folder that is the root, or that is not a folder, would give no second place, so the
    // root is shown alone.
    if (home == root || !QFileInfo(home).isDir()) {
        return {root};
    }
    return {home, root};
}

quintptr FolderTreeModel::Tag(const QModelIndex& source, int place) {
    // For place 0 the id is the node pointer itself; for place 1 the low bit is also set. The
    // pointer is recovered only while source node pointers have their lowest bit clear.
    return reinterpret_cast<quintptr>(source.internalPointer()) | static_cast<quintptr>(place);
}

int FolderTreeModel::PlaceOf(const QModelIndex& index) const {
    const quintptr id = index.internalId();
    // An odd nonzero id means place 1 and an even one means place 0.
    return id == 0 ? index.row() : static_cast<int>(id & kPlaceBit);
}

QModelIndex FolderTreeModel::ToSource(const QModelIndex& index) const {
    if (!index.isValid()) {
        return {};
    }
    const Place& place = places_[PlaceOf(index)];
    if (index.internalId() == 0) {
        return place.root;
    }
    // Clearing the low bit gives back the source node pointer, which together with the row names
    // the same source entry.
    return place.files->At(index.row(), reinterpret_cast<void*>(index.internalId() & ~kPlaceBit));
}

std::optional<QModelIndex> FolderTreeModel::FromSource(int place, const QModelIndex& source) const {
    const QModelIndex root = places_[place].root;
    if (!source.isValid() || !root.isValid()) {
        return std::nullopt;
    }
    // The source model has more columns than this one, so comparing and tagging use column 0.
    const QModelIndex first = source.siblingAtColumn(0);
    if (first == root) {
        return createIndex(place, 0, quintptr{0});
    }
    // Some source entries lie outside the place's folder, such as the folders above the home
    // folder that the source model also holds. They have no entry here and give nothing.
    for (QModelIndex above = first.parent(); above.isValid(); above = above.parent()) {
        if (above == root) {
            return createIndex(first.row(), 0, Tag(first, place));
        }
    }
    return std::nullopt;
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) {
        return {};
    }
    if (!parent.isValid()) {
        // Top-level rows are the places, one for each entry of places_.
        return row < static_cast<int>(places_.size()) ? createIndex(row, 0, quintptr{0})
                                                      : QModelIndex();
    }
    const int place = PlaceOf(parent);
    // Children come straight from the place's source model under the mapped parent, with the same
    // row numbers.
    const QModelIndex child = places_[place].files->index(row, 0, ToSource(parent));
    return child.isValid() ? createIndex(row, 0, Tag(child, place)) : QModelIndex();
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == 0) {
        return {};
    }
    const int place = PlaceOf(child);
    // For a direct child of a place, the source parent is the place's root, which FromSource turns
    // back into the top-level entry.
    return FromSource(place, ToSource(child).parent()).value_or(QModelIndex());
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) {
        return static_cast<int>(places_.size());
    }
    return places_[PlaceOf(parent)].files->rowCount(ToSource(parent));
}

int FolderTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool FolderTreeModel::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid()) {
        return !places_.empty();
    }
    return places_[PlaceOf(parent)].files->hasChildren(ToSource(parent));
}

bool FolderTreeModel::canFetchMore(const QModelIndex& parent) const {
    // The top level has nothing to fetch. Below it, the source models read folders lazily as the
    // tree expands them.
    return parent.isValid() && places_[PlaceOf(parent)].files->canFetchMore(ToSource(parent));
}

void FolderTreeModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid()) {
        places_[PlaceOf(parent)].files->fetchMore(ToSource(parent));
    }
}

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    // The places show their whole path, so that the home folder and the root read apart.
    if (index.internalId() == 0 && role == Qt::DisplayRole) {
        return places_[index.row()].path;
    }
    // All other roles come from the source index, place entries included, so FilePathRole and the
    // icons work for every entry.
    return places_[PlaceOf(index)].files->data(ToSource(index), role);
}

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex& index) const {
    // Selectable and nothing more: no editing, no dragging, no dropping.
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

// Forwards the changes of one place's source model. Row changes pass on only when their parent
// lies within the place. The begin and end handlers each test this, so a pair is forwarded whole
// or dropped whole while the mapping stays the same between the two signals.
void FolderTreeModel::Watch(int place) {
    Files* files = places_[place].files;
    connect(files, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this, place](const QModelIndex& parent, int first, int last) {
                if (const auto mapped = FromSource(place, parent)) {
                    beginInsertRows(*mapped, first, last);
                }
            });
    connect(files, &QAbstractItemModel::rowsInserted, this,
            [this, place](const QModelIndex& parent) {
                if (FromSource(place, parent)) {
                    endInsertRows();
                }
            });
    connect(files, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this, place](const QModelIndex& parent, int first, int last) {
                if (const auto mapped = FromSource(place, parent)) {
                    beginRemoveRows(*mapped, first, last);
                }
            });
    connect(files, &QAbstractItemModel::rowsRemoved, this,
            [this, place](const QModelIndex& parent) {
                if (FromSource(place, parent)) {
                    endRemoveRows();
                }
            });
    connect(files, &QAbstractItemModel::dataChanged, this,
            [this, place](const QModelIndex& topLeft, const QModelIndex& bottomRight,
                          const QList<int>& roles) {
                // Only column 0 is shown here, so changes to the source model's other columns are
                // dropped.
                if (topLeft.column() != 0) {
                    return;
                }
                const auto first = FromSource(place, topLeft);
                const auto last = FromSource(place, bottomRight.siblingAtColumn(0));
                // Both corners must map into this place, otherwise nothing is emitted.
                if (first && last) {
                    emit dataChanged(*first, *last, roles);
                }
            });
    connect(files, &QAbstractItemModel::layoutAboutToBeChanged, this,
            &FolderTreeModel::OnLayoutAboutToBeChanged);
    connect(files, &QAbstractItemModel::layoutChanged, this, &FolderTreeModel::OnLayoutChanged);
    // Resets are passed on as they come, so every view reloads all the places.
    connect(files, &QAbstractItemModel::modelAboutToBeReset, this,
            &FolderTreeModel::beginResetModel);
    connect(files, &QAbstractItemModel::modelReset, this, &FolderTreeModel::endResetModel);
}

// The source models sort their folders as they learn them; the views' persistent indexes
// follow the folders they stood for.
void FolderTreeModel::OnLayoutAboutToBeChanged() {
    emit layoutAboutToBeChanged();
    // The views' persistent indexes are saved together with persistent indexes of their source
    // entries. The source model moves those source indexes along as it sorts.
    layoutBefore_ = persistentIndexList();
    layoutSources_.clear();
    for (const QModelIndex& index : layoutBefore_) {
        layoutSources_.emplace_back(PlaceOf(index), QPersistentModelIndex(ToSource(index)));
    }
}

void FolderTreeModel::OnLayoutChanged() {
    QModelIndexList after;
    for (const auto& [place, source] : layoutSources_) {
        // An entry whose source left the place or vanished becomes an invalid index, which drops
        // it from the views.
        after << FromSource(place, source).value_or(QModelIndex());
    }
    // Both lists are in the same order, so each saved index is matched with its own new place.
    changePersistentIndexList(layoutBefore_, after);
    layoutBefore_.clear();
    layoutSources_.clear();
    emit layoutChanged();
}

} // namespace platform
