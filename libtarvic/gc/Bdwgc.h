#pragma once

// The collector's headers as the runtime uses them: with its thread interface
// (explicit registration, world stop and start) but without the redirection of
// pthread_create, because the runtime's threads register themselves.
#ifndef GC_THREADS
#define GC_THREADS 1
#endif
#ifndef GC_NO_THREAD_REDIRECTS
#define GC_NO_THREAD_REDIRECTS 1
#endif

#include <gc/gc.h>
#include <gc/gc_gcj.h>
#include <gc/gc_mark.h>
#include <gc/gc_typed.h>
