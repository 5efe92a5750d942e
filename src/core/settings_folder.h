#pragma once

/// Makes the folder that holds the settings file, private to the user, when
/// a first run finds none: the toolkit writes the file but not its folder.
/// Returns false when the folder is still missing.
bool EnsureSettingsFolder();
