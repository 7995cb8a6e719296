#pragma once

#include "schemes.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>

// Whole files as bytes, where two differ, and what else a folder holds: what
// the save tests compare after each save, failure or kill.
namespace testfiles {

inline Bytes readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = f.readAll();
    return Bytes(data.begin(), data.end());
}

inline bool writeFile(const QString &path, const Bytes &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly)
        && f.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size())) == qint64(bytes.size());
}

inline QString firstDifference(const Bytes &got, const Bytes &want)
{
    const size_t n = std::min(got.size(), want.size());
    for (size_t i = 0; i < n; ++i)
        if (got[i] != want[i])
            return QStringLiteral("position %1").arg(i + 1);
    return QStringLiteral("length %1 instead of %2").arg(got.size()).arg(want.size());
}

// Every entry of the folder, hidden ones included, but the names kept.
inline QStringList othersIn(const QString &folder, const QStringList &keep)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &k : keep)
        names.removeAll(k);
    return names;
}

} // namespace testfiles
