#include "import/SongImport.h"
