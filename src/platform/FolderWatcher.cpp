/*
 * Hands over the collected folder changes, leaving the list empty.
 */
#include "platform/FolderWatcher.h"

std::vector<FolderWatcher::FolderChange> FolderWatcher::takeFolderChanges() {
    std::vector<FolderChange> taken;
    taken.swap(changes);
    return taken;
}
