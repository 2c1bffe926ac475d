// Constructors of the exceptions converted code creates, and the messages of
// those made without one (Converted/mscorlib/README.md lists the texts).

#include "tarvic-program.h"
#include "CoreSupport.h"

// Initialises exception objects the caller has already allocated and reads their text back. A
// constructor passes self up its base types until System_Object_ctor has run, and message and
// inner_exception are written only at the System_Exception level, so a text given to a derived
// type reaches that field unchanged. The casts on the way alter only the pointer's type, which
// requires a derived object to begin with its base's layout. ArgumentException adds param_name and
// joins it to the message when the text is read, not when it is stored. Bodies that use TV_METHOD
// or TV_STR run TV_METHOD_INIT first.
TV_BODY(System_Exception_ctor_0)
{
    TV_METHOD_INIT(System_Exception_ctor_0);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
}

// Each constructor that takes a text but no inner exception ends up here. The pointer is stored as
// given: a null message stays null, with no default put in its place, and inner_exception is not
// written.
TV_BODY(System_Exception_ctor_String)
{
    TV_METHOD_INIT(System_Exception_ctor_String);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    self->message = message;
}

// Writes no message: the chain goes through System_Exception_ctor_0, which sets no field, so
// get_Message returns what the field held before construction.
TV_BODY(System_SystemException_ctor_0)
{
    TV_METHOD_INIT(System_SystemException_ctor_0);
    (void)method;
    System_Exception_ctor_0(reinterpret_cast<System_Exception*>(self), TV_METHOD(System.Exception::.ctor()));
}

TV_BODY(System_SystemException_ctor_String)
{
    TV_METHOD_INIT(System_SystemException_ctor_String);
    (void)method;
    System_Exception_ctor_String(reinterpret_cast<System_Exception*>(self), message, TV_METHOD(System.Exception::.ctor(System.String)));
}

// Leaves both message and param_name unwritten. ArgumentException_get_Message then sees the
// param_name the object had on entry, and with null there it returns the message field as it is.
TV_BODY(System_ArgumentException_ctor_0)
{
    TV_METHOD_INIT(System_ArgumentException_ctor_0);
    (void)method;
    System_SystemException_ctor_0(reinterpret_cast<System_SystemException*>(self), TV_METHOD(System.SystemException::.ctor()));
}

// Sets the message only. As param_name is not touched here, the text gains a parameter line only
// if that field was already filled.
TV_BODY(System_ArgumentException_ctor_String)
{
    TV_METHOD_INIT(System_ArgumentException_ctor_String);
    (void)method;
    System_SystemException_ctor_String(reinterpret_cast<System_SystemException*>(self), message,
                                       TV_METHOD(System.SystemException::.ctor(System.String)));
}

// Supplies no text of its own, unlike the no-argument constructors of IOException or
// KeyNotFoundException further down, which pass a fixed sentence.
TV_BODY(System_InvalidOperationException_ctor_0)
{
    TV_METHOD_INIT(System_InvalidOperationException_ctor_0);
    (void)method;
    System_SystemException_ctor_0(reinterpret_cast<System_SystemException*>(self), TV_METHOD(System.SystemException::.ctor()));
}

TV_BODY(System_InvalidOperationException_ctor_String)
{
    TV_METHOD_INIT(System_InvalidOperationException_ctor_String);
    (void)method;
    System_SystemException_ctor_String(reinterpret_cast<System_SystemException*>(self), message,
                                       TV_METHOD(System.SystemException::.ctor(System.String)));
}

// Stores both fields itself rather than going through System_Exception_ctor_String, so a change to
// how message is stored has to be made in both places. A null innerException is kept as null.
TV_BODY(System_Exception_ctor_String_Exception)
{
    TV_METHOD_INIT(System_Exception_ctor_String_Exception);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    self->message = message;
    self->inner_exception = innerException;
}

// Returns the raw field. Called directly on an ArgumentException it gives the text without the
// parameter name, which only System_ArgumentException_get_Message adds.
TV_BODY(System_Exception_get_Message)
{
    (void)method;
    return self->message;
}

TV_BODY(System_Exception_get_InnerException)
{
    (void)method;
    return self->inner_exception;
}

// Link between the TargetInvocationException constructors and the base that keeps the inner
// exception; the text and the inner object pass through unchanged.
TV_BODY(System_SystemException_ctor_String_Exception)
{
    TV_METHOD_INIT(System_SystemException_ctor_String_Exception);
    (void)method;
    System_Exception_ctor_String_Exception(reinterpret_cast<System_Exception*>(self), message, innerException,
                                           TV_METHOD(System.Exception::.ctor(System.String, System.Exception)));
}

// The message comes first and the parameter name second, while ArgumentNullException takes the
// name alone. Both are strings, so swapped arguments would compile and produce a wrong text.
TV_BODY(System_ArgumentException_ctor_String_String)
{
    TV_METHOD_INIT(System_ArgumentException_ctor_String_String);
    (void)method;
    System_SystemException_ctor_String(reinterpret_cast<System_SystemException*>(self), message,
                                       TV_METHOD(System.SystemException::.ctor(System.String)));
    // Stored after the base constructors have run, and kept apart from message so that
    // get_ParamName can return it on its own.
    self->param_name = paramName;
}

// Builds the full text on each call and leaves the stored message as it was, so repeated reads
// never append the name twice. With the message "Value cannot be null." and the name "key" the
// result is "Value cannot be null.", a line break, then "Parameter name: key".
TV_BODY(System_ArgumentException_get_Message)
{
    (void)method;
    System_String* message = self->message;
    // The null test must stay first, as it keeps View from being called on a null name. An empty
    // name counts as no name, and the caller then gets the stored string object itself.
    if (self->param_name == nullptr || corelib::View(self->param_name).empty())
        return message;
    // Copies the characters into a local buffer, so the appends below grow that copy and not the
    // managed string.
    std::u16string text(corelib::View(message));
    text += u"\nParameter name: ";
    text += corelib::View(self->param_name);
    return corelib::NewString(text);
}

TV_BODY(System_ArgumentException_get_ParamName)
{
    (void)method;
    return self->param_name;
}

// The one string argument is the parameter's name, not a message. The sentence is fixed here and
// the name goes to param_name; a null or empty name leaves the bare sentence as the text.
TV_BODY(System_ArgumentNullException_ctor)
{
    TV_METHOD_INIT(System_ArgumentNullException_ctor);
    (void)method;
    System_ArgumentException_ctor_String_String(reinterpret_cast<System_ArgumentException*>(self), TV_STR("Value cannot be null."),
                                                paramName, TV_METHOD(System.ArgumentException::.ctor(System.String, System.String)));
}

// The caller has to bring the text, since no default is set here. The same holds for the index,
// arithmetic, overflow and format exceptions below.
TV_BODY(System_InvalidCastException_ctor)
{
    TV_METHOD_INIT(System_InvalidCastException_ctor);
    (void)method;
    System_SystemException_ctor_String(reinterpret_cast<System_SystemException*>(self), message,
                                       TV_METHOD(System.SystemException::.ctor(System.String)));
}

TV_BODY(System_IndexOutOfRangeException_ctor)
{
    TV_METHOD_INIT(System_IndexOutOfRangeException_ctor);
    (void)method;
    System_SystemException_ctor_String(reinterpret_cast<System_SystemException*>(self), message,
                                       TV_METHOD(System.SystemException::.ctor(System.String)));
}

TV_BODY(System_ArithmeticException_ctor)
{
    TV_METHOD_INIT(System_ArithmeticException_ctor);
    (void)method;
    System_SystemException_ctor_String(reinterpret_cast<System_SystemException*>(self), message,
                                       TV_METHOD(System.SystemException::.ctor(System.String)));
}

// Goes through ArithmeticException, not straight to SystemException, so anything added to the
// arithmetic constructor also applies to overflows.
TV_BODY(System_OverflowException_ctor)
{
    TV_METHOD_INIT(System_OverflowException_ctor);
    (void)method;
    System_ArithmeticException_ctor(reinterpret_cast<System_ArithmeticException*>(self), message,
                                    TV_METHOD(System.ArithmeticException::.ctor(System.String)));
}

TV_BODY(System_FormatException_ctor)
{
    TV_METHOD_INIT(System_FormatException_ctor);
    (void)method;
    System_SystemException_ctor_String(reinterpret_cast<System_SystemException*>(self), message,
                                       TV_METHOD(System.SystemException::.ctor(System.String)));
}

// The default sentence enters at this level because the FormatException constructor has none. It
// is used only by this overload: a null passed to the string overload is stored as null.
TV_BODY(System_UriFormatException_ctor_0)
{
    TV_METHOD_INIT(System_UriFormatException_ctor_0);
    (void)method;
    System_FormatException_ctor(reinterpret_cast<System_FormatException*>(self),
                                TV_STR("Invalid URI: The format of the URI could not be determined."),
                                TV_METHOD(System.FormatException::.ctor(System.String)));
}

TV_BODY(System_UriFormatException_ctor_String)
{
    TV_METHOD_INIT(System_UriFormatException_ctor_String);
    (void)method;
    System_FormatException_ctor(reinterpret_cast<System_FormatException*>(self), message,
                                TV_METHOD(System.FormatException::.ctor(System.String)));
}

// Puts the sentence in the message field during construction, so a later read is a plain field
// read with no fallback to work out.
TV_BODY(System_Collections_Generic_KeyNotFoundException_ctor_0)
{
    TV_METHOD_INIT(System_Collections_Generic_KeyNotFoundException_ctor_0);
    (void)method;
    System_SystemException_ctor_String(reinterpret_cast<System_SystemException*>(self),
                                       TV_STR("The given key was not present in the dictionary."),
                                       TV_METHOD(System.SystemException::.ctor(System.String)));
}

TV_BODY(System_Collections_Generic_KeyNotFoundException_ctor_String)
{
    TV_METHOD_INIT(System_Collections_Generic_KeyNotFoundException_ctor_String);
    (void)method;
    System_SystemException_ctor_String(reinterpret_cast<System_SystemException*>(self), message,
                                       TV_METHOD(System.SystemException::.ctor(System.String)));
}

TV_BODY(System_IO_IOException_ctor_0)
{
    TV_METHOD_INIT(System_IO_IOException_ctor_0);
    (void)method;
    System_SystemException_ctor_String(reinterpret_cast<System_SystemException*>(self), TV_STR("I/O Error"),
                                       TV_METHOD(System.SystemException::.ctor(System.String)));
}

TV_BODY(System_IO_IOException_ctor_String)
{
    TV_METHOD_INIT(System_IO_IOException_ctor_String);
    (void)method;
    System_SystemException_ctor_String(reinterpret_cast<System_SystemException*>(self), message,
                                       TV_METHOD(System.SystemException::.ctor(System.String)));
}

TV_BODY(System_Runtime_Serialization_SerializationException_ctor_0)
{
    TV_METHOD_INIT(System_Runtime_Serialization_SerializationException_ctor_0);
    (void)method;
    System_SystemException_ctor_String(reinterpret_cast<System_SystemException*>(self),
                                       TV_STR("An error occurred during (de)serialization"),
                                       TV_METHOD(System.SystemException::.ctor(System.String)));
}

TV_BODY(System_Runtime_Serialization_SerializationException_ctor_String)
{
    TV_METHOD_INIT(System_Runtime_Serialization_SerializationException_ctor_String);
    (void)method;
    System_SystemException_ctor_String(reinterpret_cast<System_SystemException*>(self), message,
                                       TV_METHOD(System.SystemException::.ctor(System.String)));
}

// Keeps the caught exception reachable through get_InnerException. Its own text is not merged into
// the message, which is the same sentence whatever inner is, null included.
TV_BODY(System_Reflection_TargetInvocationException_ctor_Exception)
{
    TV_METHOD_INIT(System_Reflection_TargetInvocationException_ctor_Exception);
    (void)method;
    System_SystemException_ctor_String_Exception(reinterpret_cast<System_SystemException*>(self),
                                                 TV_STR("Exception has been thrown by the target of an invocation."), inner,
                                                 TV_METHOD(System.SystemException::.ctor(System.String, System.Exception)));
}

// Differs from the overload above only in taking the caller's text, which replaces the fixed
// sentence entirely.
TV_BODY(System_Reflection_TargetInvocationException_ctor_String_Exception)
{
    TV_METHOD_INIT(System_Reflection_TargetInvocationException_ctor_String_Exception);
    (void)method;
    System_SystemException_ctor_String_Exception(reinterpret_cast<System_SystemException*>(self), message, inner,
                                                 TV_METHOD(System.SystemException::.ctor(System.String, System.Exception)));
}
