#pragma once
// Every allocation of the process counted, so that a bench can tell how much a library call takes
// at its peak: malloc and its kin are taken over here and passed on to glibc's own. Include it in
// one file of a program only.
#include <malloc.h>

#include <atomic>
#include <cstddef>

extern "C" {
void* __libc_malloc(size_t n);
void* __libc_calloc(size_t so, size_t n);
void* __libc_realloc(void* p, size_t n);
void* __libc_memalign(size_t canh, size_t n);
void __libc_free(void* p);
}

namespace demCapPhat {

inline std::atomic<long long> dangGiu{0};
inline std::atomic<long long> dinh{0};

inline void them(void* p) {
    if (!p) return;
    const long long giu = dangGiu += (long long)malloc_usable_size(p);
    long long cu = dinh.load();
    while (giu > cu && !dinh.compare_exchange_weak(cu, giu)) {
    }
}

inline void bot(void* p) {
    if (p) dangGiu -= (long long)malloc_usable_size(p);
}

// The most the process held above what it holds at the start of `viec`, in bytes.
template <typename F> long long dinhCua(F&& viec) {
    const long long truoc = dangGiu.load();
    dinh = truoc;
    viec();
    return dinh.load() - truoc;
}

}  // namespace demCapPhat

extern "C" {
void* malloc(size_t n) {
    void* p = __libc_malloc(n);
    demCapPhat::them(p);
    return p;
}
void* calloc(size_t so, size_t n) {
    void* p = __libc_calloc(so, n);
    demCapPhat::them(p);
    return p;
}
void* realloc(void* cu, size_t n) {
    const long long truoc = cu ? (long long)malloc_usable_size(cu) : 0;
    void* p = __libc_realloc(cu, n);
    if (p || n == 0) {
        demCapPhat::dangGiu -= truoc;
        demCapPhat::them(p);
    }
    return p;
}
void free(void* p) {
    demCapPhat::bot(p);
    __libc_free(p);
}
void* memalign(size_t canh, size_t n) {
    void* p = __libc_memalign(canh, n);
    demCapPhat::them(p);
    return p;
}
void* aligned_alloc(size_t canh, size_t n) {
    return memalign(canh, n);
}
int posix_memalign(void** ra, size_t canh, size_t n) {
    void* p = memalign(canh, n);
    if (!p) return 12;  // ENOMEM
    *ra = p;
    return 0;
}
}
