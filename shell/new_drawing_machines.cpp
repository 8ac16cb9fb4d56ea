/*
 * Reads machine entries from a profile and keeps the usable ones, so that a position in the
 * returned names leads back to its entry. Names() must run before WorkArea(), which loads the
 * command set of the chosen entry.
 */
#include "shell/new_drawing_machines.h"

#include "cam/machine_file.h"
#include "platform/private_profile.h"

namespace shell {

std::vector<std::string> MachineFileList::Names() {
    m_entries.clear();
    std::vector<std::string> names;
    const platform::PrivateProfile file = platform::PrivateProfile::Load(m_machineFile);
    std::string entry;
    for (int index = 1; cam::ReadMachineEntry(file, cam::MachineListSection, index, entry,
                                              cam::MachineValueBufferBytes);
         ++index) {
        std::string name;
        if (cam::SplitMachineEntry(&name, nullptr, entry)) {
            // Name and entry are added together; skipping one would shift the positions WorkArea()
            // receives.
            names.push_back(std::move(name));
            m_entries.push_back(entry);
        }
    }
    return names;
}

std::optional<files::MachineWorkArea> MachineFileList::WorkArea(int position) {
    if (position < 0 || position >= static_cast<int>(m_entries.size())) {
        return std::nullopt;
    }
    cam::MachineCommandSet set;
    if (!cam::LoadMachineCommands(m_machineFile, m_entries[static_cast<size_t>(position)], set)) {
        return std::nullopt;
    }
    return files::MachineWorkArea{set.window[4], set.window[5]};
}

} // namespace shell
