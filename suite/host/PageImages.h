// The host's rendering of sign-off page images (ExecWork job 11): ExecWork(var [user, company, print
// program], Unassigned, var [11, 0, [[key values], 1 JPG | 2 GIF, path prefix, resolution, format]],
// 0, var Out). The document (PrintedDocument.h) is drawn as A4 pages at the resolution (96 when
// none), a page of kPageLines lines, and written as PREFIX_P01.GIF, PREFIX_P02.GIF, ... (".JPG"). The
// prefix's folder must exist inside the installation's client or server folder. Out is the rendering
// job, an automation object that the caller ends with Quit(0) and that tells the files it wrote
// (Files). The printer is told "images PROGRAM KEY N FILE-PREFIX". Raises EOleException when the
// document cannot be rendered or the path leaves the installation; no file is written then.
#pragma once

#include <functional>
#include <vector>

#include "suite/appserver/HostDatabase.h"

namespace suite {

inline constexpr int kPageLines = 40;

// The image kinds the caller asks for.
inline constexpr int kJpgImages = 1;
inline constexpr int kGifImages = 2;

// The images of the pages of the text, each a complete GIF or JPG file.
std::vector<std::string> DrawPages(const std::vector<AnsiString>& lines, int kind, int resolution);

Variant RenderPageImages(THostDatabase& db, const Variant& start, const Variant& options,
                         const std::function<void(const AnsiString&)>& print);

}  // namespace suite
