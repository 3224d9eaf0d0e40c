// Weak stand-ins for symbols that the generated meta-object code of the HTTP client refers to, so the
// app links while that client's implementation is not in this tree. The real definitions, when
// linked, take precedence; delete this file once core/HttpClient.cpp exists.
#include "core/HttpClient.h"

#if !__has_include("core/HttpClient.cpp")
__attribute__((weak)) tuvek::HttpClient::~HttpClient() = default;
#endif
