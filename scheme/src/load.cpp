/*
 * Turns raw file bytes into a load result with a sentence for the user. A file cut short fails as
 * TooShort at its first missing position. Otherwise the first non-switch option whose decoded text
 * is not one of its row's items fails as BadValue. unencodableReason gives the sentence for a
 * refused write.
 */
#include "scheme/load.h"

#include "scheme/catalogue.h"

namespace scheme {

// The sentences live here, beside the rules they explain, so that every front
// end (the editor, the tool, a web page) says the same thing.
SchemeLoad loadScheme(ByteView bytes)
{
    SchemeLoad load;
    load.decoded = SchemeFileCodec::readAll(bytes);
    // readAll's handlers never stop the read, so any status other than Complete means truncation.
    if (load.decoded.outcome.status != ReadOutcome::Status::Complete) {
        load.problem = LoadProblem::TooShort;
        load.position = load.decoded.outcome.position;
        load.reason = "The file is too short for a scheme: it holds " + std::to_string(bytes.size)
            + " bytes, a scheme needs " + std::to_string(SchemeFileCodec::kReadLength)
            + ". Nothing was loaded.";
        return load;
    }
    for (const OptionResult &option : load.decoded.options) {
        const OptionRow &row = OptionCatalogue::row(option.id);
        // Switches pass, and so do codes that name no item (hasValue false). A Turn Time byte of
        // 120 decodes to "120", which a 0 to 99 list lacks, so loading fails there.
        if (option.hasValue && row.kind != OptionKind::Switch && !row.hasItem(option.value.text)) {
            load.problem = LoadProblem::BadValue;
            load.position = option.position;
            load.option = option.id;
            load.reason = "\"" + std::string(row.caption) + "\" is " + option.value.text
                + " in this file, but it can only be " + row.rangeText() + ". Nothing was loaded.";
            return load;
        }
    }
    return load;
}

std::string unencodableReason(const WriteOutcome &written, const SchemeOptions &options)
{
    if (written.option)
        return "The value \"" + options.value(*written.option).text + "\" of \""
            + OptionCatalogue::row(*written.option).caption + "\" cannot be written.";
    return "Weapon slot " + std::to_string(written.slot) + " holds a value outside 0 to 255.";
}

} // namespace scheme
