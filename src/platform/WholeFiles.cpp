#include "platform/WholeFile.h"

#include "platform/FileIdentity.h"
#include "platform/TerminalText.h"

// What writing whole needs of no system: each system's side makes a
// WholeFile; a set of them and a single write are the same everywhere.

namespace lightning {

WholeFile& WholeFiles::add(const std::string& path)
{
    files_.push_back(std::make_unique<WholeFile>(path));
    return *files_.back();
}

void WholeFiles::commit()
{
    for (const auto& file : files_)
        file->prepare(true);
    for (const auto& file : files_)
        file->place();
}

void RefuseWritingOverOpenFile(const std::string& target, const std::string& open)
{
    if (WritesOver(target, open))
        throw WholeFileError("cannot write \"" + TerminalText(target) + "\": it is the open assessment file \"" +
                             TerminalText(open) + "\", which writing it would replace; name another file");
}

void WriteWholeFile(const std::string& path, std::string_view bytes)
{
    WholeFile file(path);
    file.write(bytes);
    file.commit();
}

} // namespace lightning
