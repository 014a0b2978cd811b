// Must compile: the headers the page's interface includes (but the
// compiler's own for the web), built with the page's include roots, so
// that the probes of the command's headers fail only for the header they
// name.
#include "common/byte_io.h"
#include "common/line_source.h"
#include "disc/disc.h"
#include "measurement/instant.h"
#include "measurement/locate.h"
#include "measurement/marks.h"
#include "measurement/reduction.h"
#include "measurement/table.h"
#include "page_bench.h"
#include "picture/exif.h"
#include "picture/fits.h"
#include "picture/limb_fit.h"
#include "sunpole/angles.h"
#include "sunpole/extended_trig.h"
#include "sunpole/heliographic.h"
