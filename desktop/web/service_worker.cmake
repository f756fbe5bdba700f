# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the service worker from its template once the site's files are in place:
#   cmake -DTEMPLATE=... -DOUTPUT=... -DSITE=... -DVERSION=... "-DFILES=a;b" "-DSCHEDULE_FILES=c"
#         -P service_worker.cmake
# FILES and SCHEDULE_FILES are paths inside SITE; the cache is named by the version and a digest
# of all their contents.
set(digests "")
foreach(list FILES SCHEDULE_FILES)
  set(quoted "")
  foreach(file IN LISTS ${list})
    file(SHA256 ${SITE}/${file} digest)
    string(APPEND digests "${digest}\n")
    list(APPEND quoted "\"${file}\"")
  endforeach()
  list(JOIN quoted ", " ${list})
endforeach()
string(SHA256 digest "${digests}")
string(SUBSTRING ${digest} 0 12 digest)
set(CACHE_NAME "${VERSION}-${digest}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
