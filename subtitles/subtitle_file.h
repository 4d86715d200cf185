#pragma once
// Finding and reading the subtitle file that belongs to a media file.

#include <string>

// The media path up to its last dot, then ".smi"; ".smi" appended to the whole path when it
// has no dot after its last slash. The extension is always lower case: see FindSubtitleFile
// for files stored in another case.
std::string SubtitlePathFor(const std::string& mediaPath);

// The path to read for a media path: SubtitlePathFor's exact ".smi" path when it exists;
// otherwise a file beside it whose name differs from that name only in the case of ASCII
// letters ("CLIP.SMI" for "CLIP.AVI"), the byte-wise smallest name when several do; otherwise
// the exact path, which then reads as absent.
std::string FindSubtitleFile(const std::string& mediaPath);

// The whole content of the file, read-only. Empty when it cannot be opened, is no regular file
// (a directory, a pipe, a device), has 0 bytes or has 2 GiB or more. When the read delivers
// fewer bytes than the size, only those. Throws EOutOfMemory when no buffer can be had.
std::string ReadSubtitleFile(const std::string& path);
