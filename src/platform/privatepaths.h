#pragma once

#include <QString>

// Files and folders that only the player may read: the settings (which may hold the data key in
// the clear), the web profile (cookies are session tokens) and the single-instance socket. On
// Windows the per-user folders and the registry are private already, and each of these is a no-op
// that reports success.

// Whether path is a real folder (not a link to one) owned by this user with mode 0700.
bool isPrivateDirectory(const QString &path);

// Creates path as a folder with mode 0700 (its parent must exist). True when path is, afterwards,
// a private folder in the sense of isPrivateDirectory; an existing folder of another mode, another
// owner, a link or a file is left as it is and gives false.
bool ensurePrivateDirectory(const QString &path);

// Takes every permission of group and others away from an existing folder or file of this user
// (a 0755 folder becomes 0700, a 0644 file 0600), without following a link and without touching
// the owner's own bits. True when path is missing or closed to others afterwards.
bool restrictToOwner(const QString &path);

// Creates path with mode 0700 (missing parents with the usual mode), or tightens it as
// restrictToOwner does when it exists. True when it is closed to others afterwards.
bool makePrivateFolder(const QString &path);

// Creates an empty file with mode 0600 when path does not exist yet, so that whatever writes it
// later (QSaveFile keeps the mode of the file it replaces) never leaves it readable by others.
// An existing file is only tightened. True when the file is private afterwards.
bool ensurePrivateFile(const QString &path);

// The numeric user id of this process; -1 where there is none (Windows).
qint64 currentUserId();
