#pragma once
// The one place that includes the coroutine library. The browser toolchain's standard library
// only has the experimental header; its build puts a shim named <coroutine> on the include path.
#include <coroutine>
