// The CUPS client library, opened when a print first goes to the spooler rather than linked:
// libcups brings Kerberos, GnuTLS and Avahi along, which a run that never prints through the
// spooler should not have to map. The library is looked up once per name and kept open for the
// rest of the run; where it cannot be opened, or lacks one of the functions below, the
// spooler reads as not ready and the reason is said once on stderr.
//
// The names of the functions are CUPS's own, so that the spooler's code reads as CUPS code;
// their types come from the CUPS headers, which the build still needs.
#pragma once

#include <cups/cups.h>

#include <string>

namespace qb {

// The library's file name as the dynamic loader finds it.
inline constexpr const char* kCupsLibraryName = "libcups.so.2";
// An environment variable that names another file to open instead (a test names one that does
// not exist to see the not-ready path).
inline constexpr const char* kCupsLibraryVariable = "QUILLBOOK_CUPS_LIBRARY";

struct CupsLibrary {
    decltype(&::cupsSetServer) cupsSetServer;
    decltype(&::cupsServer) cupsServer;
    decltype(&::ippPort) ippPort;
    decltype(&::cupsEncryption) cupsEncryption;
    decltype(&::httpConnect2) httpConnect2;
    decltype(&::httpClose) httpClose;
    decltype(&::httpSetTimeout) httpSetTimeout;
    decltype(&::httpAssembleURIf) httpAssembleURIf;
    decltype(&::cupsGetOption) cupsGetOption;
    decltype(&::cupsGetNamedDest) cupsGetNamedDest;
    decltype(&::cupsFreeDests) cupsFreeDests;
    decltype(&::ippNewRequest) ippNewRequest;
    decltype(&::ippAddString) ippAddString;
    decltype(&::ippAddStrings) ippAddStrings;
    decltype(&::cupsDoRequest) cupsDoRequest;
    decltype(&::ippGetStatusCode) ippGetStatusCode;
    decltype(&::ippFindAttribute) ippFindAttribute;
    decltype(&::ippGetInteger) ippGetInteger;
    decltype(&::ippGetBoolean) ippGetBoolean;
    decltype(&::ippDelete) ippDelete;
    decltype(&::cupsCreateJob) cupsCreateJob;
    decltype(&::cupsStartDocument) cupsStartDocument;
    decltype(&::cupsWriteRequestData) cupsWriteRequestData;
    decltype(&::cupsFinishDocument) cupsFinishDocument;
    decltype(&::cupsCancelJob2) cupsCancelJob2;
};

// The library named by kCupsLibraryVariable, else kCupsLibraryName, opened at the first call
// that names it; null when it cannot be opened or lacks a function, with `reason` saying why
// (the dynamic loader's words). The first failure for a name is also said on stderr.
const CupsLibrary* OpenCupsLibrary(std::string& reason);

} // namespace qb
