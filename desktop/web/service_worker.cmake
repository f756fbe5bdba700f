# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the service worker from its template once the site's files are in place:
#   cmake -DTEMPLATE=... -DOUTPUT=... -DSITE=... -DVERSION=... "-DFILES=a;b" -P service_worker.cmake
# FILES are paths inside SITE; the cache is named by the version and a digest of their contents.
set(digests "")
set(quoted "")
foreach(file IN LISTS FILES)
  file(SHA256 ${SITE}/${file} digest)
  string(APPEND digests "${digest}\n")
  list(APPEND quoted "\"${file}\"")
endforeach()
string(SHA256 digest "${digests}")
string(SUBSTRING ${digest} 0 12 digest)
set(CACHE_NAME "${VERSION}-${digest}")
list(JOIN quoted ", " FILES)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
