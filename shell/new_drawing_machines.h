#pragma once
// The machines of the new drawing dialog: the entries of section "Cams" of the machine file, each
// offered by its name, with the work area of its command set as the sheet.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/files/new_drawing.h"

namespace shell {

class MachineFileList final : public files::MachineList {
public:
    explicit MachineFileList(std::filesystem::path machineFile)
        : m_machineFile(std::move(machineFile)) {}

    // The entries up to the first missing one; entries without a name and a model are passed over.
    std::vector<std::string> Names() override;
    std::optional<files::MachineWorkArea> WorkArea(int position) override;

private:
    std::filesystem::path m_machineFile;
    std::vector<std::string> m_entries; // the entries Names() offered, in its order
};

} // namespace shell
