#pragma once
// Names of the front panel's settings files. The files themselves (the section "Kalvoran" of
// window options and one section per element value) and the panel block of the project file
// are read and written by TFrontplatte (panel/front_panel.h).
#include <QString>

// The file name without folder and extension, in upper case.
QString ProjectBaseName(const QString& path);
// Folder of the project file + ProjectBaseName + "_Default.set"; an unsaved project (empty
// name) stands for ExeDir + "UNSAVED.PRJ".
QString DefaultSettingsFileName(const QString& projectFile);

// Section of the window options and the prefix of every element section.
inline const QString SettingsSection = QStringLiteral("Kalvoran");
inline const QString SettingsPrefix = QStringLiteral("MainModul");
