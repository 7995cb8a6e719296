/*
 * Keeps one Qt string list per distinct item vector for the whole run.
 */
#include <editor/listitems.h>

#include <map>

const QStringList &sharedListItems(const std::vector<std::string> &items)
{
    // Static, so each entry outlives every caller and the returned reference stays valid; an empty
    // vector gets its own empty entry.
    static std::map<std::vector<std::string>, QStringList> made;
    auto found = made.find(items);
    if (found == made.end()) {
        QStringList list;
        list.reserve(static_cast<int>(items.size()));
        for (const std::string &item : items)
            list.append(QString::fromStdString(item));
        found = made.emplace(items, list).first;
    }
    return found->second;
}
