// OciDeclarations.h: the few Oracle Call Interface functions, handle kinds
// and constants the OCI backend uses, declared here because the client's
// own headers are not part of this build.
//
// Everything below is the documented, stable C interface of the Oracle
// client library (libclntsh.so, OCI 8 and later).  Handles are opaque; the
// functions are looked up by name at run time (OciLibrary.h), so these are
// function-pointer types, not declarations the linker resolves.  Integer
// widths follow the client's own: ub1/ub2/ub4 unsigned 8/16/32 bits,
// sb2/sb4 signed 16/32 bits, oraub8 unsigned 64 bits.
//
// Calls used, with their contracts:
//   OCIEnvCreate       makes the environment every other handle hangs off
//                      (mode OCI_THREADED: sessions on several threads).
//   OCIHandleAlloc / OCIHandleFree, OCIDescriptorAlloc / OCIDescriptorFree
//                      allocate and free handles and descriptors (LOB
//                      locators, column parameters).
//   OCIAttrSet / OCIAttrGet
//                      set and read handle attributes (server and session
//                      of a service context, user name, password, statement
//                      type, column count and types).
//   OCIServerAttach / OCIServerDetach
//                      connect to and disconnect from a database (by its
//                      connect identifier; empty: the default database).
//   OCISessionBegin / OCISessionEnd
//                      log a user on and off (OCI_CRED_RDBMS: user name and
//                      password attributes).
//   OCITransCommit / OCITransRollback
//                      end the session's implicit transaction.
//   OCIStmtPrepare     associates a text with a statement handle.
//   OCIBindByName      binds a placeholder ":name" to a buffer with an
//                      indicator (-1: NULL) and a length.
//   OCIDefineByPos     binds a query's column (1-based) to an array of
//                      buffers, indicators and lengths, one per row.
//   OCIStmtExecute     runs a statement (iters 0 for a query, which is then
//                      described; 1 otherwise).
//   OCIStmtFetch2      fetches up to nrows rows into the defined arrays;
//                      OCI_NO_DATA at the end; OCI_ATTR_ROW_COUNT tells
//                      how many rows have come since the statement ran.
//   OCIParamGet        the describe parameter of a column (1-based).
//   OCIErrorGet        the code and text of the last error on a handle.
//   OCILobRead2 / OCILobWrite2
//                      read or write a LOB's content in pieces, polling:
//                      OCI_FIRST_PIECE, OCI_NEXT_PIECE, OCI_LAST_PIECE (or
//                      OCI_ONE_PIECE), OCI_NEED_DATA while more is to come.
//   OCILobGetLength2   the length of a LOB (0 for an empty one).
#ifndef KOV_DRIVERS_ORACLE_OCI_DECLARATIONS_H
#define KOV_DRIVERS_ORACLE_OCI_DECLARATIONS_H

#include <cstddef>
#include <cstdint>

namespace Kov {
namespace oci {

typedef std::uint8_t ub1;
typedef std::uint16_t ub2;
typedef std::uint32_t ub4;
typedef std::int16_t sb2;
typedef std::int32_t sb4;
typedef std::uint64_t oraub8;
typedef sb4 sword;

// Opaque handles: only pointers to them travel.
struct OCIEnv;
struct OCIError;
struct OCISvcCtx;
struct OCIServer;
struct OCISession;
struct OCIStmt;
struct OCIBind;
struct OCIDefine;
struct OCIParam;
struct OCILobLocator;
struct OCISnapshot;

// Return codes.
const sword OCI_SUCCESS = 0;
const sword OCI_SUCCESS_WITH_INFO = 1;
const sword OCI_NEED_DATA = 99;
const sword OCI_NO_DATA = 100;
const sword OCI_ERROR = -1;
const sword OCI_INVALID_HANDLE = -2;

// Modes.
const ub4 OCI_DEFAULT = 0x00;
const ub4 OCI_THREADED = 0x01;
const ub4 OCI_COMMIT_ON_SUCCESS = 0x20;

// Handle and descriptor kinds.
const ub4 OCI_HTYPE_ENV = 1;
const ub4 OCI_HTYPE_ERROR = 2;
const ub4 OCI_HTYPE_SVCCTX = 3;
const ub4 OCI_HTYPE_STMT = 4;
const ub4 OCI_HTYPE_SERVER = 8;
const ub4 OCI_HTYPE_SESSION = 9;
const ub4 OCI_DTYPE_LOB = 50;
const ub4 OCI_DTYPE_PARAM = 53;

// Attributes.
const ub4 OCI_ATTR_DATA_SIZE = 1;
const ub4 OCI_ATTR_DATA_TYPE = 2;
const ub4 OCI_ATTR_PRECISION = 5;
const ub4 OCI_ATTR_SCALE = 6;
const ub4 OCI_ATTR_SERVER = 6;
const ub4 OCI_ATTR_SESSION = 7;
const ub4 OCI_ATTR_ROW_COUNT = 9;
const ub4 OCI_ATTR_PARAM_COUNT = 18;
const ub4 OCI_ATTR_USERNAME = 22;
const ub4 OCI_ATTR_PASSWORD = 23;
const ub4 OCI_ATTR_STMT_TYPE = 24;

// Credentials, statement kinds, syntax, fetch orientation, LOB pieces.
const ub4 OCI_CRED_RDBMS = 1;
const ub2 OCI_STMT_SELECT = 1;
const ub4 OCI_NTV_SYNTAX = 1;
const ub2 OCI_FETCH_NEXT = 0x02;
const ub1 OCI_ONE_PIECE = 0;
const ub1 OCI_FIRST_PIECE = 1;
const ub1 OCI_NEXT_PIECE = 2;
const ub1 OCI_LAST_PIECE = 3;
const ub1 SQLCS_IMPLICIT = 1;

// External data types of bound and defined buffers.
const ub2 SQLT_CHR = 1;    // VARCHAR2 column
const ub2 SQLT_NUM = 2;    // NUMBER column
const ub2 SQLT_INT = 3;    // signed integer of the buffer's size
const ub2 SQLT_FLT = 4;    // floating point of the buffer's size
const ub2 SQLT_STR = 5;    // zero-ended text
const ub2 SQLT_AFC = 96;   // CHAR column
const ub2 SQLT_CLOB = 112; // CLOB locator
const ub2 SQLT_BLOB = 113; // BLOB locator

extern "C" {
typedef sword (*OCIEnvCreateFn)(OCIEnv** envp, ub4 mode, void* ctxp,
                                void* (*malocfp)(void*, std::size_t),
                                void* (*ralocfp)(void*, void*, std::size_t),
                                void (*mfreefp)(void*, void*), std::size_t xtramemSize,
                                void** usrmempp);
typedef sword (*OCIHandleAllocFn)(const void* parenth, void** hndlpp, ub4 type,
                                  std::size_t xtramemSize, void** usrmempp);
typedef sword (*OCIHandleFreeFn)(void* hndlp, ub4 type);
typedef sword (*OCIDescriptorAllocFn)(const void* parenth, void** descpp, ub4 type,
                                      std::size_t xtramemSize, void** usrmempp);
typedef sword (*OCIDescriptorFreeFn)(void* descp, ub4 type);
typedef sword (*OCIAttrSetFn)(void* trgthndlp, ub4 trghndltyp, void* attributep, ub4 size,
                              ub4 attrtype, OCIError* errhp);
typedef sword (*OCIAttrGetFn)(const void* trgthndlp, ub4 trghndltyp, void* attributep,
                              ub4* sizep, ub4 attrtype, OCIError* errhp);
typedef sword (*OCIServerAttachFn)(OCIServer* srvhp, OCIError* errhp, const unsigned char* dblink,
                                   sb4 dblinkLen, ub4 mode);
typedef sword (*OCIServerDetachFn)(OCIServer* srvhp, OCIError* errhp, ub4 mode);
typedef sword (*OCISessionBeginFn)(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp,
                                   ub4 credt, ub4 mode);
typedef sword (*OCISessionEndFn)(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp, ub4 mode);
typedef sword (*OCITransFn)(OCISvcCtx* svchp, OCIError* errhp, ub4 flags);
typedef sword (*OCIStmtPrepareFn)(OCIStmt* stmtp, OCIError* errhp, const unsigned char* stmt,
                                  ub4 stmtLen, ub4 language, ub4 mode);
typedef sword (*OCIBindByNameFn)(OCIStmt* stmtp, OCIBind** bindp, OCIError* errhp,
                                 const unsigned char* placeholder, sb4 placehLen, void* valuep,
                                 sb4 valueSz, ub2 dty, void* indp, ub2* alenp, ub2* rcodep,
                                 ub4 maxarrLen, ub4* curelep, ub4 mode);
typedef sword (*OCIDefineByPosFn)(OCIStmt* stmtp, OCIDefine** defnp, OCIError* errhp,
                                  ub4 position, void* valuep, sb4 valueSz, ub2 dty, void* indp,
                                  ub2* rlenp, ub2* rcodep, ub4 mode);
typedef sword (*OCIStmtExecuteFn)(OCISvcCtx* svchp, OCIStmt* stmtp, OCIError* errhp, ub4 iters,
                                  ub4 rowoff, const OCISnapshot* snapIn, OCISnapshot* snapOut,
                                  ub4 mode);
typedef sword (*OCIStmtFetch2Fn)(OCIStmt* stmtp, OCIError* errhp, ub4 nrows, ub2 orientation,
                                 sb4 fetchOffset, ub4 mode);
typedef sword (*OCIParamGetFn)(const void* hndlp, ub4 htype, OCIError* errhp, void** parmdpp,
                               ub4 pos);
typedef sword (*OCIErrorGetFn)(void* hndlp, ub4 recordno, unsigned char* sqlstate, sb4* errcodep,
                               unsigned char* bufp, ub4 bufsiz, ub4 type);
typedef sword (*OCILobRead2Fn)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp,
                               oraub8* byteAmtp, oraub8* charAmtp, oraub8 offset, void* bufp,
                               oraub8 bufl, ub1 piece, void* ctxp, void* cbfp, ub2 csid,
                               ub1 csfrm);
typedef sword (*OCILobWrite2Fn)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp,
                                oraub8* byteAmtp, oraub8* charAmtp, oraub8 offset, void* bufp,
                                oraub8 buflen, ub1 piece, void* ctxp, void* cbfp, ub2 csid,
                                ub1 csfrm);
typedef sword (*OCILobGetLength2Fn)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp,
                                    oraub8* lenp);
}

}  // namespace oci
}  // namespace Kov

#endif
