! Writes the expected edit-form table tests/data/forms.txt: for each case the form, the input
! and the field as Fortran's formatted output writes it between brackets.
!   gfortran -o forms forms.f90 && ./forms > forms.txt
program forms
  implicit none
  integer, parameter :: nf = 16
  character(len=8), parameter :: rforms(nf) = [character(len=8) :: &
       '(G13.5)', '(F10.3)', '(F12.4)', '(F8.3)', '(F7.3)', '(F10.4)', '(F9.3)', '(F6.2)', &
       '(F5.2)', '(F4.1)', '(F4.3)', '(F3.0)', '(F2.1)', '(F5.0)', '(G10.3)', '(F3.1)']
  integer, parameter :: ni = 9
  character(len=8), parameter :: iforms(ni) = [character(len=8) :: &
       '(I3)', '(I4)', '(I6)', '(I7)', '(I9)', '(I10)', '(I13)', '(I18)', '(I1)']
  integer :: k, b, j
  integer(8) :: s
  real :: x
  integer :: ints(22) = [0, 1, -1, 9, -9, 10, 99, -99, 100, -100, 999, 1000, 12345, -12345, &
       999999, 1000000, -999999, 123456789, -123456789, 2147483647, -2147483647, 7]

  ! Chosen reals: G13.5 boundaries, ties, tiny, huge, signed zero, infinities and NaN.
  call real_case(0.0)
  call real_case(-0.0)
  call real_case(0.0999995)
  call real_case(0.09999949)
  call real_case(0.1)
  call real_case(-0.1)
  call real_case(99999.4)
  call real_case(99999.5)
  call real_case(-99999.5)
  call real_case(12345.6)
  call real_case(0.5)
  call real_case(-1.5)
  call real_case(0.05)
  call real_case(-0.05)
  call real_case(250000.0)
  call real_case(0.125)
  call real_case(0.375)
  call real_case(0.25)
  call real_case(2.5)
  call real_case(3.5)
  call real_case(-0.001)
  call real_case(12.5)
  call real_case(-999.9995)
  call real_case(999.9995)
  call real_case(1.00005)
  call real_case(9.99995)
  call real_case(0.2)
  call real_case(1.0e-30)
  call real_case(huge(x))
  call real_case(-huge(x))
  call real_case(tiny(x))
  call bits_case(1)            ! the smallest denormal
  call bits_case(int(z'80000001'))
  call bits_case(int(z'7F800000'))  ! +Inf
  call bits_case(int(z'FF800000'))  ! -Inf
  call bits_case(int(z'7FC00000'))  ! NaN
  call bits_case(int(z'FFC00000'))  ! NaN with the sign bit
  ! Neighbours of the G13.5 switch points and of rounding ties.
  do j = -3, 3
    call near(0.0999995, j)
    call near(99999.5, j)
    call near(0.1, j)
    call near(1.0, j)
    call near(10.0, j)
    call near(0.99999, j)
  end do
  ! Values with exact ties at 1 to 4 decimals (multiples of 1/16, 1/32, 1/64).
  do k = -40, 40
    call real_case(real(k) / 16.0)
    call real_case(real(k) / 32.0 + 100.0)
    call real_case(real(k) / 64.0 + 7.0)
  end do
  ! Decimal fractions k/1000 and k/10000 (rarely exact: the float's exact value decides).
  do k = -200, 200, 7
    call real_case(real(k) / 1000.0)
    call real_case(real(k) / 10000.0 + 1.0)
  end do
  ! Pseudo-random bit patterns over every exponent.
  s = 12345_8
  do k = 1, 500
    s = mod(s * 6364136223846793005_8 + 1442695040888963407_8, 9223372036854775807_8)
    b = int(ishft(s, -31), 4)
    call bits_case(b)
  end do
  ! Pseudo-random magnitudes of everyday parameters (1e-4 .. 1e6).
  do k = 1, 500
    s = mod(s * 6364136223846793005_8 + 1442695040888963407_8, 9223372036854775807_8)
    b = int(ishft(s, -40), 4)
    x = 10.0 ** (real(mod(b, 100000)) / 10000.0 - 4.0)
    if (mod(b, 3) == 0) x = -x
    call real_case(x)
  end do

  do k = 1, size(ints)
    call int_case(ints(k))
  end do

contains

  subroutine near(v, j)
    real, intent(in) :: v
    integer, intent(in) :: j
    call bits_case(transfer(v, 0) + j)
  end subroutine

  subroutine real_case(v)
    real, intent(in) :: v
    call bits_case(transfer(v, 0))
  end subroutine

  subroutine bits_case(bits)
    integer, intent(in) :: bits
    integer :: f
    character(len=40) :: out
    real :: v
    v = transfer(bits, v)
    do f = 1, nf
      write(out, rforms(f)) v
      write(*, '(A,Z8.8,1X,A,1X,A,A,A)') 'R ', bits, trim(rforms(f)), '[', trim_w(out, rforms(f)), ']'
    end do
  end subroutine

  subroutine int_case(v)
    integer, intent(in) :: v
    integer :: f
    character(len=40) :: out
    do f = 1, ni
      write(out, iforms(f)) v
      write(*, '(A,I0,1X,A,1X,A,A,A)') 'I ', v, trim(iforms(f)), '[', trim_w(out, iforms(f)), ']'
    end do
  end subroutine

  ! The field of the form's width (the written text keeps its trailing blanks).
  function trim_w(out, form) result(r)
    character(len=*), intent(in) :: out, form
    character(len=:), allocatable :: r
    integer :: w, p, q
    p = scan(form, 'IFG') + 1
    q = scan(form, '.)') - 1
    read(form(p:q), *) w
    r = out(1:w)
  end function

end program
