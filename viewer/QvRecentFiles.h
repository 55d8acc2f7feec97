#pragma once
// The viewer's recent files: at most five paths, the latest first, none twice.

#include <QString>
#include <QStringList>

class QvRecentFiles {
public:
    static constexpr int kCapacity = 5;

    const QStringList& items() const { return items_; }
    // The path goes to the front; an entry of the same path is dropped, and the oldest beyond the
    // capacity.
    void add(const QString& path);
    // Items as stored; blanks, duplicates and those beyond the capacity are dropped.
    void setItems(const QStringList& items);

private:
    QStringList items_;
};
