#include <files/schemefile.h>

#include "reasons.h"
#include "savesteps.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <utility>
#include <vector>

// The order of a save's decisions, for every system: what is at the path, a
// new file or an old one, refused or replaced or written in place, and the
// old head put back when a write in place is cut short. Each system supplies
// only the steps (savesteps.h).
namespace files {

using namespace detail;

namespace detail {

QString siblingName(const QString &target)
{
    return target + QLatin1Char('.') + QString::number(QRandomGenerator::global()->generate() % 0x1000000u, 36);
}

} // namespace detail

namespace {

// The file a save really writes: where a symlink leads, so that the link
// stays and its target takes the scheme.
QString saveTarget(const QString &path)
{
    QFileInfo info(path);
    if (!info.isSymbolicLink())
        return path;
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // A dangling link: create the file it points at.
    return info.symLinkTarget();
}

// Runs of positions that may be put down when the old head cannot be read:
// the ones the writer writes anyway, and the skipped ones the old file does
// not reach (they read as 0 and stay 0).
std::vector<std::pair<int, int>> writableRuns(std::uint64_t oldSize, int length)
{
    std::vector<std::pair<int, int>> runs; // 1-based, inclusive
    for (int p = 1; p <= length; ++p) {
        if (!scheme::SchemeFileCodec::writes(p) && std::uint64_t(p) <= oldSize)
            continue;
        if (!runs.empty() && runs.back().second == p - 1)
            runs.back().second = p;
        else
            runs.push_back({p, p});
    }
    return runs;
}

// The head written into the file itself: one write at offset 0 and a sync,
// nothing truncated, nothing after the head touched.
SaveResult saveInPlace(SaveSteps &steps, const Bytes &head)
{
    InPlaceFile file;
    if (StepError error = steps.openInPlace(file))
        return saveFailed(openForWriteFailure(*error));
    if (!file.regular)
        return saveFailed(failure(FailureKind::NotRegular, notRegularReason(file.folder)));

    Bytes old;
    if (file.readable)
        if (StepError error = steps.readInPlace(head.size(), old))
            return saveFailed(readFailure(*error));
    const Bytes image = overOldHead(head, old);

    StepError error;
    std::size_t reached = image.size(); // how much of the head may differ from the old one
    if (file.readable) {
        error = steps.writeInPlace(0, image.data(), image.size(), &reached);
    } else {
        // A write-only file: write what must be written, keep the rest.
        for (const auto &[first, last] : writableRuns(file.size, int(image.size()))) {
            error = steps.writeInPlace(std::uint64_t(first - 1), image.data() + first - 1,
                                       std::size_t(last - first + 1));
            if (error)
                break;
        }
    }
    if (!error)
        error = steps.syncInPlace();
    if (!error)
        return saveSucceeded(SaveMethod::InPlace);
    // A write cut short (a size limit, a full disk) or a failed sync: put the
    // old head and length back, so the file is the old scheme again. Only the
    // bytes the write reached are put back: the rest never changed, and a size
    // limit that cut the write short would cut a longer restore short too.
    bool restored = file.readable && !steps.writeInPlace(0, old.data(), std::min(old.size(), reached));
    if (restored && file.size < image.size())
        restored = !steps.truncateInPlace(file.size);
    if (restored)
        restored = !steps.syncInPlace();
    return saveFailed(writeFailure(*error), restored);
}

SaveResult saveHead(const QString &path, const Bytes &head)
{
    const QString target = saveTarget(path);
    const std::unique_ptr<SaveSteps> steps = saveSteps(target);

    Found found = Found::Nothing;
    if (StepError error = steps->find(found))
        return saveFailed(openForWriteFailure(*error));
    if (found == Found::Nothing) {
        const QFileInfo info(target);
        if (!info.absoluteDir().exists())
            return saveFailed(folderMissing(info.absolutePath()));
        // A new file appears whole or not at all.
        const Placed made = steps->createNew(head);
        if (made.error)
            return saveFailed(made.created ? writeFailure(*made.error) : openForWriteFailure(*made.error));
        return saveSucceeded(SaveMethod::Replaced);
    }
    if (found != Found::File)
        return saveFailed(failure(FailureKind::NotRegular, notRegularReason(found == Found::Folder)));
    if (StepError refused = steps->refusedByMark())
        return saveFailed(openForWriteFailure(*refused));

    // Replaced where a new file can be all that the old one was; otherwise
    // (or if any step of that fails short of losing the old file) written
    // into the file itself.
    const OldFile old = steps->openOld();
    if (old == OldFile::NotAFile)
        return saveFailed(failure(FailureKind::NotRegular, notRegularReason(false)));
    if (old == OldFile::Replaceable) {
        Bytes oldHead;
        if (!steps->readOldHead(head.size(), oldHead)) {
            const Placed placed = steps->replace(overOldHead(head, oldHead));
            if (!placed.error)
                return saveSucceeded(SaveMethod::Replaced);
            if (!placed.keptAs.isEmpty())
                return savedElsewhere(*placed.error, placed.keptAs); // nothing left to write into
        }
    }
    steps->closeOld();
    return saveInPlace(*steps, head);
}

} // namespace

SaveResult save(const QString &path, const scheme::Scheme &scheme)
{
    return save(path, scheme.options, scheme.weapons);
}

SaveResult save(const QString &path, const scheme::SchemeOptions &options,
                const scheme::WeaponTable &weapons)
{
    if (path.isEmpty())
        return saveFailed(noPath());
    // The head is encoded once, here, so a value the file cannot hold is
    // refused before anything is opened; the steps below only lay it down.
    Bytes head;
    const scheme::WriteOutcome encoded = scheme::SchemeFileCodec::write(options, weapons, head);
    if (!encoded.ok)
        return saveFailed(unencodable(encoded, options));
    return saveHead(path, head);
}

} // namespace files
