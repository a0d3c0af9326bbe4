#include <vips/vips8>
