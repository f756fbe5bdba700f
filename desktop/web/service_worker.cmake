# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the service worker from its template once the site's files are in place:
#   cmake -DTEMPLATE=... -DOUTPUT=... -DSITE=... -DVERSION=... "-DFILES=a;b" "-DSCHEDULE_FILES=c"
#         -P service_worker.cmake
# FILES and SCHEDULE_FILES are paths inside SITE, written as "path": "its SHA-256 in hex" so that
# the worker knows each file of its build; the cache is named by the version and a digest of them.
set(digests "")
foreach(list FILES SCHEDULE_FILES)
  set(entries "")
  foreach(file IN LISTS ${list})
    file(SHA256 ${SITE}/${file} digest)
    string(APPEND digests "${digest}\n")
    list(APPEND entries "\"${file}\": \"${digest}\"")
  endforeach()
  list(JOIN entries ",\n  " ${list})
endforeach()
string(SHA256 digest "${digests}")
string(SUBSTRING ${digest} 0 12 digest)
set(CACHE_NAME "${VERSION}-${digest}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
