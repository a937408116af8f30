// Small helper macros shared by the layer's headers.
#pragma once

#ifndef DISALLOW_COPY_AND_ASSIGN
// The last declaration lacks its semicolon, which the place of use supplies. Declaring the copy
// operations also suppresses the implicit moves.
#define DISALLOW_COPY_AND_ASSIGN(TypeName) \
  TypeName(const TypeName&) = delete;      \
  TypeName& operator=(const TypeName&) = delete
#endif

#ifndef DISALLOW_IMPLICIT_CONSTRUCTORS
#define DISALLOW_IMPLICIT_CONSTRUCTORS(TypeName) \
  TypeName() = delete;                           \
  DISALLOW_COPY_AND_ASSIGN(TypeName)
#endif

#ifndef ALLOW_UNUSED_LOCAL
#define ALLOW_UNUSED_LOCAL(x) (void)(x)
#endif
