#include "leafdb/leafdb_error.h"
